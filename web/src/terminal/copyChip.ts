// The chip that tells a click-to-copy worked: the copied text, shortened, next to the pointer.
import "../styles/copyChip.css";
import { L } from "../i18n/language";
import type { ClipboardText } from "./clipboardText";

const MAX_SHOWN = 56;
const HEAD = 28;
const TAIL = 27;
const MARGIN = 8;
const POINTER_GAP = 14;
const SHOWN_MS = 1400;
const FADE_MS = 200;

/** At most 56 characters; counted in code points so an emoji is never cut in half. */
export function chipText(text: string): string {
  const points = Array.from(text);
  if (points.length <= MAX_SHOWN) return text;
  return `${points.slice(0, HEAD).join("")}…${points.slice(-TAIL).join("")}`;
}

/** Above the pointer when there is room, else below it; always 8 px inside the window. */
export function chipPlace(size: { w: number; h: number }, x: number, y: number, window: { w: number; h: number }) {
  const left = Math.max(MARGIN, Math.min(x - size.w / 2, window.w - size.w - MARGIN));
  const above = y - POINTER_GAP - size.h;
  const top = above >= MARGIN ? above : Math.min(y + POINTER_GAP, window.h - size.h - MARGIN);
  return { left, top: Math.max(MARGIN, top) };
}

let current: { element: HTMLElement; timers: number[] } | undefined;

function removeChip(): void {
  if (!current) return;
  current.timers.forEach((timer) => clearTimeout(timer));
  current.element.remove();
  current = undefined;
}

/** Shows the chip at (x, y) and writes the text; a failed write is ignored, the chip has shown. */
export function copyWithChip(text: string, x: number, y: number, clipboard: ClipboardText): void {
  removeChip();
  const element = document.createElement("div");
  element.className = "copy-chip";
  element.setAttribute("role", "status");
  const label = element.appendChild(document.createElement("span"));
  label.className = "copy-chip-label";
  label.textContent = L("コピーしました", "Copied");
  const shown = element.appendChild(document.createElement("span"));
  shown.className = "copy-chip-text";
  shown.textContent = chipText(text);
  document.body.appendChild(element);
  const box = element.getBoundingClientRect();
  const place = chipPlace({ w: box.width, h: box.height }, x, y, { w: window.innerWidth, h: window.innerHeight });
  element.style.left = `${place.left}px`;
  element.style.top = `${place.top}px`;
  const chip = { element, timers: [] as number[] };
  chip.timers.push(
    window.setTimeout(() => element.classList.add("copy-chip-leaving"), SHOWN_MS),
    window.setTimeout(() => chip === current && removeChip(), SHOWN_MS + FADE_MS),
  );
  current = chip;
  clipboard.write(text).catch(() => {});
}
