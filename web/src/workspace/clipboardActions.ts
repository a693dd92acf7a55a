// Copy, paste and select all: the focused text field when there is one, else the terminals.
import type { ClipboardText } from "../terminal/clipboardText";
import type { TerminalController } from "../terminal/terminalController";

type TextField = HTMLInputElement | HTMLTextAreaElement;

export interface ClipboardContext {
  clipboard: ClipboardText;
  /** The page's own focused text field, if any. */
  focusedField(): TextField | null;
  /** The active pane's terminal, asked at the moment it is needed. */
  activeController(): TerminalController | undefined;
  /** Every terminal of the window. */
  controllers(): Iterable<TerminalController>;
}

function selectedTextOf(field: TextField): string {
  // Fields without a text selection (numbers, mail addresses) give none.
  return field.value.slice(field.selectionStart ?? 0, field.selectionEnd ?? 0);
}

/** The active terminal's selection, else the one made most recently in any terminal. */
function terminalSelection(context: ClipboardContext): string {
  const active = context.activeController()?.getSelection() ?? "";
  if (active) return active;
  let latest = { at: 0, text: "" };
  for (const controller of context.controllers()) {
    const at = controller.selectedAt();
    if (at > latest.at) {
      const text = controller.getSelection();
      if (text) latest = { at, text };
    }
  }
  return latest.text;
}

const ignore = () => {};

export function copySelection(context: ClipboardContext): Promise<void> {
  const field = context.focusedField();
  const text = field ? selectedTextOf(field) : terminalSelection(context);
  if (!text) return Promise.resolve();
  return context.clipboard.write(text).catch(ignore);
}

/** The field takes the focus again and gets the text the way typing puts it in (undo included). */
function insertAsTyped(field: TextField, text: string): void {
  field.focus();
  document.execCommand("insertText", false, text);
}

/**
 * The clipboard is read asynchronously: the field is the one focused when the action came; without
 * one, the text goes to the terminal that is active when the read completes.
 */
export async function pasteClipboard(context: ClipboardContext): Promise<void> {
  const field = context.focusedField();
  let text: string;
  try {
    text = await context.clipboard.read();
  } catch {
    return;
  }
  if (!text) return;
  if (field) insertAsTyped(field, text);
  else context.activeController()?.paste(text);
}

export function selectAll(context: ClipboardContext): void {
  const field = context.focusedField();
  if (field) field.select();
  else context.activeController()?.selectAll();
}
