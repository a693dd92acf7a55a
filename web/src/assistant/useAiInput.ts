// The window's assistant: which form it takes, whether the palette is open, and the last failed command.
import { useMemo, useRef, useState } from "react";
import type { AppPrefs } from "../settings/settingsRecords";

/** A failed command's text (from its prompt line to the end of its output) and the pane it ran in. */
export interface PaneFailure {
  text: string;
  paneId: number;
}

export interface AiBarHandle {
  /** Focuses the input and selects its text. */
  focus(): void;
}

export function useAiInput(mode: AppPrefs["aiInputMode"]) {
  const aiBarRef = useRef<AiBarHandle | null>(null);
  const [aiOpen, setOpen] = useState(false);
  const [lastFailure, setLastFailure] = useState<PaneFailure | null>(null);
  const [explainContext, setExplainContext] = useState<PaneFailure | null>(null);
  const modeRef = useRef(mode);
  modeRef.current = mode;
  const openRef = useRef(aiOpen);
  openRef.current = aiOpen;

  const operations = useMemo(() => {
    // Whenever the palette closes, by any means, what it was to explain goes with it.
    const setAiOpen = (open: boolean) => {
      setOpen(open);
      if (!open) setExplainContext(null);
    };
    return {
      setAiOpen,
      triggerAi: () => {
        if (modeRef.current === "palette") setAiOpen(!openRef.current);
        else aiBarRef.current?.focus();
      },
      handleCommandFailed: (paneId: number, _exitCode: number, text: string) => setLastFailure({ text: text.trim(), paneId }),
      /** A command that succeeded in any pane of the window takes the recorded failure away. */
      handleCommandDone: (_paneId: number, _seconds: number, exitCode: number) => {
        if (exitCode === 0) setLastFailure(null);
      },
    };
  }, []);

  return { aiInputMode: mode, aiBarRef, aiOpen, lastFailure, setLastFailure, explainContext, setExplainContext, ...operations };
}

export type AiInput = ReturnType<typeof useAiInput>;
