// Input methods and text replacement sometimes deliver a commit twice, or a replacement without
// removing the word it replaces. The filter pairs the text field's events with the emulator's input
// and puts DELs in front of the text so the shell holds the word once.
import type { Terminal } from "@xterm/xterm";

/** Events this far apart belong to different commits. */
const PAIRING_MS = 1500;
const DEL = "\x7f";
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const WORD_AT_END = /[\p{L}\p{N}'’-]+$/u;

const codePoints = (text: string) => Array.from(text).length;

export class ImeCommitFilter {
  private pasteNext = false;
  private replaceNext = false;
  private replaceAt = 0;
  private composing = false;
  private sentWhileComposing = false;
  private owedCommits = 0;
  private last: { text: string; at: number } | null = null;

  constructor(
    /** The text of the cursor's row before the cursor. */
    private readonly textBeforeCursor: () => string,
    private readonly now: () => number = Date.now,
  ) {}

  paste(): void {
    this.pasteNext = true;
  }

  compositionStart(): void {
    this.composing = true;
    this.sentWhileComposing = false;
    this.replaceNext = false;
  }

  compositionEnd(text: string): void {
    this.composing = false;
    if (text && !this.sentWhileComposing) this.owedCommits++;
    this.sentWhileComposing = false;
  }

  replacement(): void {
    this.replaceNext = true;
    this.replaceAt = this.now();
  }

  /** The text to send for one chunk of the emulator's input. */
  process(text: string): string {
    if (text === "") return text;
    const now = this.now();
    const recentReplacement = this.replaceNext && now - this.replaceAt <= PAIRING_MS;
    this.replaceNext = false;
    if (this.pasteNext || CONTROL.test(text)) {
      this.pasteNext = false;
      this.last = null;
      return text;
    }
    let isCommit = false;
    if (this.composing) {
      this.sentWhileComposing = true;
      isCommit = true;
    } else if (this.owedCommits > 0) {
      this.owedCommits--;
      isCommit = true;
    }
    const length = codePoints(text);
    const word = length > 1 ? (WORD_AT_END.exec(this.safeTextBeforeCursor())?.[0] ?? "") : "";
    let removed = "";
    if (word && text.startsWith(word)) removed = word;
    else if (this.last && (recentReplacement || (!isCommit && length >= 2 && now - this.last.at <= PAIRING_MS))) removed = this.last.text;
    this.last = isCommit || removed ? { text, at: now } : null;
    return DEL.repeat(codePoints(removed)) + text;
  }

  private safeTextBeforeCursor(): string {
    try {
      return this.textBeforeCursor();
    } catch {
      return "";
    }
  }
}

export function textBeforeCursor(term: Terminal): string {
  const buffer = term.buffer.active;
  return buffer.getLine(buffer.baseY + buffer.cursorY)?.translateToString(false, 0, buffer.cursorX) ?? "";
}

/** Feeds the filter from the emulator's hidden text field; returns the removal. */
export function attachImeFilter(field: HTMLTextAreaElement, filter: ImeCommitFilter): () => void {
  const paste = () => filter.paste();
  const start = () => filter.compositionStart();
  const end = (event: CompositionEvent) => filter.compositionEnd(event.data ?? "");
  const beforeInput = (event: InputEvent) => {
    if (event.inputType === "insertReplacementText") filter.replacement();
  };
  field.addEventListener("paste", paste);
  field.addEventListener("compositionstart", start);
  field.addEventListener("compositionend", end);
  field.addEventListener("beforeinput", beforeInput);
  return () => {
    field.removeEventListener("paste", paste);
    field.removeEventListener("compositionstart", start);
    field.removeEventListener("compositionend", end);
    field.removeEventListener("beforeinput", beforeInput);
  };
}
