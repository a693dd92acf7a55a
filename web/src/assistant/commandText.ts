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

/** A command may run when it is not critical or the user ticked it, and no slot is left to fill. */
export function canExecute(command: string, ackCritical: boolean): boolean {
  return (!isCritical(command) || ackCritical) && !hasPlaceholder(command);
}

/** At most the last `limit` characters, never starting on the second half of a surrogate pair. */
export function lastChars(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let start = text.length - limit;
  const code = text.charCodeAt(start);
  if (code >= 0xdc00 && code <= 0xdfff) start += 1;
  return text.slice(start);
}
