// What the shell's start-up files report through escape sequences: its folder (OSC 7) and the
// prompt, command start and command end (OSC 133 A, C, D).
import type { IDisposable, Terminal } from "@xterm/xterm";
import type { CommandMarks } from "./marks";

const FOLDER_REPORT = /^file:\/\/[^/]*(\/.*)$/s;

/** The folder of an OSC 7 report, escapes decoded (undecoded when they do not decode); null for anything else. */
export function folderFromReport(payload: string): string | null {
  const path = FOLDER_REPORT.exec(payload)?.[1];
  if (path === undefined) return null;
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}

export type CommandEvent =
  | { kind: "prompt" }
  | { kind: "start" }
  /** A code that is not a number stays NaN, which counts as a failure. */
  | { kind: "end"; exitCode: number; seconds: number };

const isKind = (payload: string, letter: string) => payload === letter || payload.startsWith(`${letter};`);
const fieldOr0 = (field: string | undefined) => (field === undefined || field === "" ? 0 : Number(field));

/** An OSC 133 payload; null for kinds this terminal does not use. */
export function commandEventFromReport(payload: string): CommandEvent | null {
  if (isKind(payload, "A")) return { kind: "prompt" };
  if (isKind(payload, "C")) return { kind: "start" };
  if (!payload.startsWith("D")) return null;
  const fields = payload.split(";");
  const seconds = fieldOr0(fields[2]);
  return { kind: "end", exitCode: fieldOr0(fields[1]), seconds: Number.isFinite(seconds) ? seconds : 0 };
}

export interface ShellReports {
  onCwd(folder: string): void;
  onCommandStart?(): void;
  onCommandDone?(seconds: number, exitCode: number, output: string): void;
  onCommandFailed?(exitCode: number, text: string): void;
}

export interface ShellIntegration extends IDisposable {
  /** The folder the shell reported last; "" before any. */
  lastFolder(): string;
}

/** Reads both reports from the emulator's output; every such sequence counts as handled. */
export function installShellIntegration(term: Terminal, marks: CommandMarks, reports: () => ShellReports): ShellIntegration {
  let folder = "";
  const handlers = [
    term.parser.registerOscHandler(7, (payload) => {
      const reported = folderFromReport(payload);
      if (reported !== null) {
        folder = reported;
        reports().onCwd(reported);
      }
      return true;
    }),
    term.parser.registerOscHandler(133, (payload) => {
      const event = commandEventFromReport(payload);
      if (event?.kind === "prompt") marks.promptStart();
      else if (event?.kind === "start") {
        marks.commandStart();
        reports().onCommandStart?.();
      } else if (event?.kind === "end") {
        const done = marks.commandEnd(event.exitCode);
        reports().onCommandDone?.(event.seconds, event.exitCode, done.output);
        if (event.exitCode !== 0 && done.failedText) reports().onCommandFailed?.(event.exitCode, done.failedText);
      }
      return true;
    }),
  ];
  return {
    lastFolder: () => folder,
    dispose: () => handlers.forEach((handler) => handler.dispose()),
  };
}
