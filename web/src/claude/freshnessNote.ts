// When Claude Code is continued in a pane whose terminal log was written well after Claude Code's
// last message, Claude Code is told where that log is, so it can read what happened meanwhile.
import type { TerminalController } from "../terminal/terminalController";
import { programName } from "./commandWords";
import type { ClaudePort, LogFreshness } from "./claudeCommands";
import { continuesClaude, resumedSessionId } from "./resumeCommand";
import { sleep, withoutControls } from "./terminalText";

const FRESHER_BY_MS = 10 * 60_000;
export const NOTE_DELAY_MS = 12_000;
const TAIL_LINES = 400;

/** The log holds work after the conversation's last message (or the conversation is unknown). */
export function logIsFresher(f: LogFreshness): boolean {
  if (f.ormavelAt === null || f.ormavelPath === null) return false;
  return f.claudeAt === null || f.ormavelAt - f.claudeAt > FRESHER_BY_MS;
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** Local time as 3月7日 09:05. */
export function noteTime(ms: number): string {
  const d = new Date(ms);
  return `${d.getMonth() + 1}月${d.getDate()}日 ${twoDigits(d.getHours())}:${twoDigits(d.getMinutes())}`;
}

/** Always in Japanese, whatever the page's language: it is read by Claude Code, not the user. */
export function noteText(time: string, logPath: string): string {
  return (
    `前回の続きから始めます。${time} 以降のこのターミナルの記録が ${withoutControls(logPath)} にあります。` +
    `末尾 ${TAIL_LINES} 行を読んで、どこまで進んでいたかを把握してから、次の作業に移ってください。` +
    "読んだ内容の要約は出さなくて構いません。"
  );
}

export interface NotePane {
  /** The pane's profile name, else its tab label: the log's name. */
  logName: string;
  cwd: string;
  controller(): TerminalController | undefined;
}

/** Runs for a command that just started in a pane; every failure means no note. */
export async function freshnessNote(command: string, pane: NotePane, port: ClaudePort): Promise<void> {
  if (!continuesClaude(command) || !pane.logName) return;
  let freshness: LogFreshness;
  try {
    freshness = await port.freshness(pane.logName, pane.cwd, resumedSessionId(command) ?? null);
  } catch {
    return;
  }
  if (!logIsFresher(freshness)) return;
  const note = noteText(noteTime(freshness.claudeAt ?? freshness.ormavelAt!), freshness.ormavelPath!);
  await sleep(NOTE_DELAY_MS);
  // Claude Code may have ended meanwhile: the note is typed only into Claude Code, never a shell.
  const controller = pane.controller();
  const ptyId = controller?.ptyId() ?? null;
  if (!controller || ptyId === null) return;
  let running: string | undefined;
  try {
    running = (await port.foregroundCommands()).get(ptyId);
  } catch {
    return;
  }
  if (running === undefined || programName(running) !== "claude") return;
  controller.write(`${note}\r`);
}
