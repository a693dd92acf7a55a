// Word and sentence ranges in a logical line's text, for double- and triple-click selection.
import { WORD_SEPARATORS } from "./wordSeparators";

export interface TextRange {
  start: number;
  end: number;
}

const SEPARATORS = new Set(WORD_SEPARATORS);
const SENTENCE_ENDS = new Set("。．！？!?");

const isSeparator = (ch: string) => SEPARATORS.has(ch);
const clamp = (i: number, text: string) => Math.max(0, Math.min(i, text.length - 1));

/** A full stop ends a sentence only at the end of the text or before a blank (not in "1.2"). */
function endsSentence(text: string, i: number): boolean {
  const ch = text[i];
  if (ch === ".") return i === text.length - 1 || text[i + 1] === " ";
  return SENTENCE_ENDS.has(ch);
}

export function wordRange(text: string, at: number): TextRange {
  if (text === "") return { start: 0, end: 0 };
  const i = clamp(at, text);
  if (isSeparator(text[i])) return { start: i, end: i + 1 };
  let start = i;
  let end = i;
  while (start > 0 && !isSeparator(text[start - 1])) start--;
  while (end < text.length && !isSeparator(text[end])) end++;
  return { start, end };
}

export function sentenceRange(text: string, at: number): TextRange {
  if (text === "") return { start: 0, end: 0 };
  const i = clamp(at, text);
  let start = 0;
  for (let j = endsSentence(text, i) ? i - 1 : i; j >= 0; j--) {
    if (endsSentence(text, j)) {
      start = j + 1;
      break;
    }
  }
  let end = text.length;
  for (let j = i; j < text.length; j++) {
    if (endsSentence(text, j)) {
      end = j + 1;
      break;
    }
  }
  while (start < end && text[start] === " ") start++;
  return { start, end };
}
