// Which panes run a program, and its name. The core answers from each terminal's foreground
// process group, so every shell counts alike; every close, quit and busy question reads this.
import { bridgeClaudePort } from "../claude/claudeCommands";

export interface PaneSession {
  paneId: number;
  ptyId: number | null;
}

/** Pane → the program it runs; empty when the core cannot be asked. */
export type RunningPrograms = ReadonlyMap<number, string>;

/** The first word of a command line as the shell quoted it, without its folder: "'/opt/my tool' -v" gives "my tool". */
export function programName(command: string): string {
  const trimmed = command.trimStart();
  const quoted = /^'((?:[^']|'\\'')*)'/.exec(trimmed);
  const word = quoted ? quoted[1].replaceAll("'\\''", "'") : trimmed.split(/\s/, 1)[0];
  return word.slice(word.lastIndexOf("/") + 1) || word;
}

/** Terminal session → the command its foreground process group runs, as the core answers. */
export type ForegroundCommands = () => Promise<Map<number, string>>;

/** The programs that the given panes run, asked of the core at this moment. */
export async function runningPrograms(
  panes: readonly PaneSession[],
  foregroundCommands: ForegroundCommands = bridgeClaudePort.foregroundCommands,
): Promise<RunningPrograms> {
  const running = new Map<number, string>();
  if (!panes.some((p) => p.ptyId !== null)) return running;
  const commands = await foregroundCommands().catch(() => new Map<number, string>());
  for (const { paneId, ptyId } of panes) {
    const command = ptyId === null ? undefined : commands.get(ptyId);
    if (command !== undefined) running.set(paneId, programName(command));
  }
  return running;
}

/** The distinct program names, in the panes' order. */
export const programNames = (running: RunningPrograms) => [...new Set(running.values())];
