// The input method's composition laid over the terminal so that it wraps and stays on screen, and
// the optional log of every composition event (local-storage switch "ormavel.ime-debug").
import "../styles/ime.css";
import type { Terminal } from "@xterm/xterm";

export const IME_DEBUG_KEY = "ormavel.ime-debug";

function setStyle(element: HTMLElement, name: string, value: string): void {
  // Written only on change, so the fixer's own writes do not start another pass.
  if (element.style.getPropertyValue(name) !== value) element.style.setProperty(name, value);
}

const px = (value: number) => `${value}px`;

function fixComposition(view: HTMLElement, screen: HTMLElement, field: HTMLTextAreaElement | null): void {
  // Hidden, it needs nothing; the class change that shows it brings the next pass. The field moves
  // with the cursor on every output, and measuring here would force a layout each time.
  if (!view.classList.contains("active")) return;
  const inner = view.firstElementChild;
  if (view.childNodes.length !== 1 || !(inner instanceof HTMLSpanElement)) {
    const text = view.textContent ?? "";
    const span = document.createElement("span");
    span.textContent = text;
    view.replaceChildren(span);
  }
  const left = parseFloat(view.style.left) || 0;
  const top = parseFloat(view.style.top) || 0;
  // Starts at the cursor and continues on full-width lines below.
  setStyle(view, "margin-left", px(-left));
  setStyle(view, "text-indent", px(left));
  const overflow = top + view.offsetHeight - screen.clientHeight;
  setStyle(view, "margin-top", overflow > 0 ? px(-Math.min(overflow, top)) : "");
  if (!field) return;
  // The candidate window opens where the composition ends.
  const boxes = (view.firstElementChild as HTMLElement).getClientRects();
  const lastBox = boxes[boxes.length - 1];
  if (!lastBox) return;
  const origin = screen.getBoundingClientRect();
  const height = Math.max(1, lastBox.height);
  setStyle(field, "left", px(lastBox.left - origin.left));
  setStyle(field, "top", px(lastBox.top - origin.top));
  setStyle(field, "width", px(Math.max(1, lastBox.width)));
  setStyle(field, "height", px(height));
  setStyle(field, "line-height", px(height));
}

/** Installs the composition fixer; returns its removal. */
export function installCompositionFixer(term: Terminal): () => void {
  const element = term.element;
  const view = element?.querySelector<HTMLElement>(".composition-view");
  if (!element || !view) return () => {};
  const screen = element.querySelector<HTMLElement>(".xterm-screen") ?? element;
  const field = term.textarea ?? null;
  const fix = () => fixComposition(view, screen, field);
  const observer = new MutationObserver(fix);
  observer.observe(view, { attributes: true, attributeFilter: ["style", "class"], childList: true, characterData: true, subtree: true });
  if (field) observer.observe(field, { attributes: true, attributeFilter: ["style"] });
  const emptyField = () => {
    if (field && field.value !== "") field.value = "";
  };
  field?.addEventListener("compositionstart", emptyField, true);
  fix();
  return () => {
    observer.disconnect();
    field?.removeEventListener("compositionstart", emptyField, true);
  };
}

export function imeDebugEnabled(storage: () => Storage = () => localStorage): boolean {
  try {
    return storage().getItem(IME_DEBUG_KEY) === "1";
  } catch {
    return false;
  }
}

/**
 * What reached the terminal, without the text itself: passwords typed at a prompt go through here
 * and the log must never hold them.
 */
export function sentChunkSummary(data: string): string {
  const kind = /[\u0000-\u001f\u007f-\u009f]/.test(data) ? "control" : "text";
  return `length=${Array.from(data).length} kind=${kind}`;
}

/** Logs every composition event of the hidden text field; returns the removal. */
export function installImeDebugLog(term: Pick<Terminal, "textarea" | "onData">, write: (line: string) => void, now: () => Date = () => new Date()): () => void {
  const field = term.textarea;
  const log = (text: string) => write(`${now().toISOString()} ${text}`);
  const value = () => JSON.stringify(field ? field.value : null);
  const data = (event: { data: string | null }) => JSON.stringify(event.data);
  const listeners: [string, (event: Event) => void, boolean][] = [
    ["compositionstart", () => log(`開始 前(捕まえる前)=${value()}`), true],
    ["compositionstart", (e) => log(`開始 空にした後=${value()} data=${data(e as CompositionEvent)}`), false],
    ["compositionupdate", (e) => log(`途中 data=${data(e as CompositionEvent)} 入力欄=${value()}`), false],
    [
      "compositionend",
      (e) => {
        log(`確定 data=${data(e as CompositionEvent)} 入力欄=${value()}`);
        setTimeout(() => log(`確定の直後 入力欄=${value()}`));
      },
      true,
    ],
    ["input", (e) => log(`input type=${(e as InputEvent).inputType} data=${data(e as InputEvent)} 入力欄=${value()}`), false],
  ];
  for (const [type, listener, capture] of listeners) field?.addEventListener(type, listener, capture);
  const sent = term.onData((chunk) => log(`端末へ送られた=${sentChunkSummary(chunk)}`));
  return () => {
    for (const [type, listener, capture] of listeners) field?.removeEventListener(type, listener, capture);
    sent.dispose();
  };
}
