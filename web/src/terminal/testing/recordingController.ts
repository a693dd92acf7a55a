import type { TerminalController } from "../terminalController";

/** A terminal that records what is written into it, and what is typed in as a paste alike; its session id is `ptyId`. */
export function recordingController(written: string[], ptyId: number | null = null): TerminalController {
  const record = (text: string) => void written.push(text);
  return { write: record, insert: record, ptyId: () => ptyId } as unknown as TerminalController;
}
