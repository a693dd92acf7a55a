import "./assistant.css";
import { useMemo, useRef } from "react";
import { useL } from "../i18n/LangProvider";
import type { AppPrefs } from "../settings/settingsRecords";
import { AiBar } from "./AiBar";
import { nativeAiCommands, type AiCommands } from "./aiCommands";
import { AiPalette } from "./AiPalette";
import { sendToPane, type PaneSender } from "./sendToPane";
import type { AiInput } from "./useAiInput";
import type { AiRequestDeps } from "./useAiRequest";

export interface AiLayerProps {
  input: AiInput;
  prefs: AppPrefs;
  /** The workspace: where a request is made, and the panes commands are written into. */
  workspace: PaneSender & { activePane(): number };
  startGuide(goal: string): void;
  startCuratedGuide(): void;
  /** Where the keyboard goes when the palette closes or the bar is left. */
  focusActive(): void;
  /** The native commands; the core's unless a caller brings its own. */
  commands?: AiCommands;
}

/** The assistant in the form the preferences choose: the docked bar, or the palette with its failure toast. */
export function AiLayer({ input, prefs, workspace, startGuide, startCuratedGuide, focusActive, commands }: AiLayerProps) {
  const { L } = useL();
  const prefsRef = useRef(prefs);
  prefsRef.current = prefs;
  const native = useMemo(() => nativeAiCommands(() => prefsRef.current), []);
  const aiCommands = commands ?? native;
  const deps = useMemo<AiRequestDeps>(
    () => ({
      commands: aiCommands,
      activePane: () => workspace.activePane(),
      send: (paneId, command, execute, options) => sendToPane(workspace, paneId, command, execute, options),
    }),
    [aiCommands, workspace],
  );
  const target = { provider: prefs.aiProvider, baseUrl: prefs.ollamaBaseUrl };
  const { lastFailure, setLastFailure } = input;

  if (input.aiInputMode !== "palette") {
    return (
      <AiBar
        deps={deps}
        target={target}
        failure={lastFailure}
        dismissFailure={() => setLastFailure(null)}
        startGuide={startGuide}
        startCuratedGuide={startCuratedGuide}
        barRef={input.aiBarRef}
        keyboardBack={focusActive}
      />
    );
  }
  const close = () => {
    input.setAiOpen(false);
    focusActive();
  };
  return (
    <>
      {lastFailure && !input.aiOpen && (
        <div className="ai-toast" data-testid="ai-toast">
          <button
            type="button"
            className="ai-explain"
            onClick={() => {
              input.setExplainContext(lastFailure);
              setLastFailure(null);
              input.setAiOpen(true);
            }}
          >
            {L("✦ 直前の失敗を解説", "✦ Explain the last error")}
          </button>
          <button type="button" className="ai-close" aria-label={L("閉じる", "Close")} title={L("閉じる", "Close")} onClick={() => setLastFailure(null)}>
            ×
          </button>
        </div>
      )}
      {input.aiOpen && <AiPalette deps={deps} target={target} onClose={close} explainContext={input.explainContext} />}
    </>
  );
}
