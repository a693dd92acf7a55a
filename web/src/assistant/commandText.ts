// What a proposed command may hold and when it may run, shared by the card, recipes and guide steps.
import { classifyDanger } from "../ai/danger";

// Typed into a shell these would edit the line, end it early or send a signal; tab and line feed stay.
const CONTROL_CHARS = /[\u0000-\u0008\u000b-\u001f\u007f-\u009f]/g;
// An unfilled recipe slot such as {file}.
const PLACEHOLDER = /\{[a-z_]+\}/;

/** The command without control characters, so what is shown is exactly what reaches the shell. */
export function cleanCommand(text: string): string {
  return text.replace(CONTROL_CHARS, "");
}

export function hasPlaceholder(command: string): boolean {
  return PLACEHOLDER.test(command);
}

export const isCritical = (command: string) => command.trim() !== "" && classifyDanger(command).level === "critical";

/** A critical command goes into a pane only after the user ticked it, even to be typed in unrun. */
export function canInsert(command: string, ackCritical: boolean): boolean {
  return !isCritical(command) || ackCritical;
}

/** A command may run when it may be typed in and no slot is left to fill. */
export function canExecute(command: string, ackCritical: boolean): boolean {
  return canInsert(command, ackCritical) && !hasPlaceholder(command);
}

/** Whether the command may be sent, to run or to be typed in. */
export const canSend = (command: string, ackCritical: boolean, execute: boolean) =>
  execute ? canExecute(command, ackCritical) : canInsert(command, ackCritical);

/** At most the last `limit` characters, never starting on the second half of a surrogate pair. */
export function lastChars(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let start = text.length - limit;
  const code = text.charCodeAt(start);
  if (code >= 0xdc00 && code <= 0xdfff) start += 1;
  return text.slice(start);
}
