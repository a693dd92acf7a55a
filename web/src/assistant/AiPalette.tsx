import { useEffect, useRef, type KeyboardEvent } from "react";
import { useL } from "../i18n/LangProvider";
import { AiErrorCard } from "./AiErrorCard";
import { AiInputRow } from "./AiInputRow";
import type { AiTargetView } from "./AiBar";
import { ASSISTANT_OWN_KEYS, assistantKeyAction, insertKeyHint, runKeyHint } from "./assistantKeys";
import { CommandCard } from "./CommandCard";
import { SuggestionList } from "./SuggestionList";
import { filterSuggestions, suggestionGroups } from "./suggestions";
import type { PaneFailure } from "./useAiInput";
import { useAiRequest, type AiRequestDeps } from "./useAiRequest";

export interface AiPaletteProps {
  deps: AiRequestDeps;
  target: AiTargetView;
  onClose(): void;
  /** A failure to explain as the palette opens. */
  explainContext: PaneFailure | null;
}

/** The assistant as a centred overlay; a fresh request on every opening. */
export function AiPalette({ deps, target, onClose, explainContext }: AiPaletteProps) {
  const { L, Lf } = useL();
  const ai = useAiRequest(deps);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const paletteRef = useRef<HTMLDivElement>(null);
  const { phase, request, busy } = ai;
  const opening = useRef(explainContext);

  useEffect(() => {
    const failure = opening.current;
    // The keys (Escape, Ctrl+Enter) reach the palette either way.
    if (failure) {
      paletteRef.current?.focus();
      void ai.explainError(failure.text, failure.paneId);
    } else inputRef.current?.focus();
  }, [ai.explainError]);

  const send = async (run: boolean) => {
    if (await ai.send(run)) onClose();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onClose();
      return;
    }
    const action = assistantKeyAction(event.nativeEvent, phase.kind, event.target === inputRef.current);
    if (action === "submit") void ai.submit();
    else if (action === "run" || action === "insert") void send(action === "run");
    else return;
    event.preventDefault();
  };

  const foot =
    phase.kind === "preview"
      ? Lf(
          "%@で実行 / %@でターミナルに入力 / Escで閉じる",
          "%@ to run / %@ to send to terminal / Esc to close",
          runKeyHint(),
          insertKeyHint(),
        )
      : L("Enterで生成 / Escで閉じる", "Enter to generate / Esc to close");

  return (
    <div className="ai-palette-backdrop" data-testid="ai-palette-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={paletteRef} tabIndex={-1} className="ai-palette" role="dialog" data-testid="ai-palette" data-own-keys={ASSISTANT_OWN_KEYS} onKeyDown={onKeyDown}>
        <AiInputRow ai={ai} inputRef={inputRef} status={busy ? L("考え中…", "Thinking…") : ""} />
        {phase.kind === "idle" && (
          <SuggestionList
            groups={filterSuggestions(suggestionGroups, request)}
            heading={L("こんなことができます（打つと絞り込めます／押すと実行）", "You can try these (type to filter / click to run)")}
            onPick={(text) => void ai.submit(text)}
            keepFocus={false}
          />
        )}
        {phase.kind === "error" && (
          <AiErrorCard message={phase.message} {...target} commands={deps.commands} onRetry={ai.retry} onClose={ai.reset} />
        )}
        {phase.kind === "preview" && (
          <CommandCard
            ai={ai}
            explanation={phase.explanation}
            explanationBefore={false}
            header={ai.command === "" ? null : <div className="ai-card-head">{L("生成されたコマンド（編集できます）", "Generated command (editable)")}</div>}
            onRun={() => void send(true)}
            onInsert={() => void send(false)}
            extra={
              <button type="button" className="ai-button" onClick={onClose}>
                {L("閉じる", "Close")} <kbd>esc</kbd>
              </button>
            }
          />
        )}
        <div className="ai-palette-foot">{foot}</div>
      </div>
    </div>
  );
}
