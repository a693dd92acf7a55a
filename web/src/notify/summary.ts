// The short text of a notice, read from the bottom of the pane's screen: the question a program asks,
// or the last lines it printed.
import type { NoticeKind } from "./signal";

const QUESTION_LINES = 40;
const DONE_LINES = 2;
const MAX_LENGTH = 180;

const BOX_CHARS = /[─│┌┐└┘├┤┬┴┼━┃┏┓┗┛┣┫┳┻╋╭╮╰╯═║╔╗╚╝╠╣╦╩╬▌▐░▒▓]/gu;
const LEADING_MARKERS = /^[\s•●○◯◦∙·⏺✻✽✳✢★☆▪▫◾◽▶▷➤*>#\-+=]+/u;
const HINTS = [
  "for shortcuts", "to interrupt", "accept edits", "bypassing permissions", "plan mode", "auto-accept", "ctrl+",
  "to select", "to navigate", "to cancel", "to expand", "esc to", "tab to",
];
const GENERIC_QUESTIONS = [
  "proceed?", "continue?", "do you want to continue?", "ok to proceed?", "よろしいですか？", "実行しますか？", "続行しますか？",
  "実行してもよろしいですか？", "続けますか？",
];
const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;
const NUMBERED_OPTION = /^\d+[.)．]/u;

export function cleanLine(line: string): string {
  return line.replace(BOX_CHARS, "").trim().replace(LEADING_MARKERS, "").trim();
}

/** Nothing to read: blank, or only marks. */
const isEmpty = (cleaned: string) => !LETTER_OR_DIGIT.test(cleaned);
/** A status bar's hint, never a summary. */
const isHint = (cleaned: string) => HINTS.some((hint) => cleaned.toLowerCase().includes(hint));
const isQuestion = (cleaned: string) => cleaned.endsWith("?") || cleaned.endsWith("？");
const isOption = (cleaned: string) => NUMBERED_OPTION.test(cleaned);

function isGenericQuestion(cleaned: string): boolean {
  const lower = cleaned.toLowerCase().trim();
  return GENERIC_QUESTIONS.includes(lower) || lower.startsWith("do you want to proceed");
}

export function cutText(text: string): string {
  return text.length > MAX_LENGTH ? `${text.slice(0, MAX_LENGTH).trim()}…` : text;
}

/** Usable: not empty and no hint. */
const usable = (cleaned: string) => !isEmpty(cleaned) && !isHint(cleaned);

/**
 * The question asked, with the line that says what about when the question alone says nothing;
 * blank and hint lines between the two are passed over.
 */
function askedQuestion(lines: readonly string[]): string | null {
  const cleaned = lines.slice(-QUESTION_LINES).map(cleanLine);
  for (let i = cleaned.length - 1; i >= 0; i--) {
    const question = cleaned[i];
    if (isOption(question) || !isQuestion(question)) continue;
    if (!isGenericQuestion(question)) return cutText(question);
    for (let j = i - 1; j >= 0; j--) {
      const line = cleaned[j];
      if (usable(line) && !isOption(line) && !isQuestion(line)) return cutText(`${line}：${question}`);
    }
    return cutText(question);
  }
  return null;
}

/** The last usable lines, at most two, top-down. */
function lastLines(lines: readonly string[]): string | null {
  const taken: string[] = [];
  for (let i = lines.length - 1; i >= 0 && taken.length < DONE_LINES; i--) {
    const line = cleanLine(lines[i]);
    if (usable(line)) taken.unshift(line);
    else if (taken.length > 0) break;
  }
  return taken.length > 0 ? cutText(taken.join(" ")) : null;
}

export function summaryOf(lines: readonly string[], kind: NoticeKind, body: string | null): string | null {
  if (kind === "ask") {
    const question = askedQuestion(lines);
    if (question !== null) return question;
  }
  return body ?? lastLines(lines);
}
