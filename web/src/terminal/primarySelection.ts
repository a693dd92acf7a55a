// X11's primary selection for one terminal: what is selected becomes it, a middle click pastes it.
import type { Terminal } from "@xterm/xterm";
import type { ClipboardText } from "./clipboardText";

const MIDDLE_BUTTON = 1;
const ignore = () => {};

/**
 * The web view would paste the primary selection into the terminal's hidden input area by itself,
 * wherever that area happens to be; the terminal under the pointer pastes it instead. A program that
 * reads the mouse gets the middle click as usual. Returns the undo.
 */
export function attachPrimarySelection(
  term: Terminal,
  host: HTMLElement,
  primary: ClipboardText,
  paste: (text: string) => void,
): () => void {
  const selection = term.onSelectionChange(() => {
    const text = term.getSelection();
    if (text) primary.write(text).catch(ignore);
  });
  const ownsMiddleClick = (event: MouseEvent) => event.button === MIDDLE_BUTTON && term.modes.mouseTrackingMode === "none";
  const keepFromWebView = (event: MouseEvent) => {
    if (ownsMiddleClick(event)) event.preventDefault();
  };
  const pasteOnRelease = (event: MouseEvent) => {
    if (!ownsMiddleClick(event)) return;
    event.preventDefault();
    primary
      .read()
      .then((text) => text && paste(text))
      .catch(ignore);
  };
  host.addEventListener("mousedown", keepFromWebView, true);
  host.addEventListener("mouseup", pasteOnRelease, true);
  return () => {
    selection.dispose();
    host.removeEventListener("mousedown", keepFromWebView, true);
    host.removeEventListener("mouseup", pasteOnRelease, true);
  };
}
