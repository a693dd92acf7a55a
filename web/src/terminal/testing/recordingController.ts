import type { TerminalController } from "../terminalController";

/** A terminal that records what is written into it, and what is typed in as a paste alike. */
export function recordingController(written: string[]): TerminalController {
  const record = (text: string) => void written.push(text);
  return { write: record, insert: record } as unknown as TerminalController;
}
