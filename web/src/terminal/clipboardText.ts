// The system clipboard and the X11 primary selection, as the page reaches them in either host.
import { inDesktopWindow, readClipboardText, readPrimaryText, writeClipboardText, writePrimaryText } from "../bridge";

export interface ClipboardText {
  /** "" when it holds no text. */
  read(): Promise<string>;
  write(text: string): Promise<void>;
}

const textOrEmpty = (value: unknown) => (typeof value === "string" ? value : "");

const throughCore = (read: () => Promise<string | null>, write: (text: string) => Promise<void>): ClipboardText => ({
  read: async () => textOrEmpty(await read()),
  write,
});

/** The desktop window's clipboard is GTK's, reached through the core; a browser tab uses the browser's. */
export function systemClipboard(): ClipboardText {
  if (inDesktopWindow()) return throughCore(readClipboardText, writeClipboardText);
  return {
    read: async () => textOrEmpty(await navigator.clipboard.readText()),
    write: async (text) => navigator.clipboard.writeText(text),
  };
}

/** The primary selection of the desktop window's display (a browser has no way to it). */
export const primarySelection: ClipboardText = throughCore(readPrimaryText, writePrimaryText);
