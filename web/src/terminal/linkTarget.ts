// Where a program's link goes: its text may say one address and the link open another, so the
// target shows while the pointer is on the link, and such a link asks before it opens.
import "../styles/linkTarget.css";
import type { IBufferRange, Terminal } from "@xterm/xterm";
import { chipPlace } from "./copyChip";
import { webAddressMatches } from "./linkMatchers";

/** The text the link covers on the screen, its rows joined. */
export function shownText(term: Terminal, range: IBufferRange): string {
  const buffer = term.buffer.active;
  let text = "";
  for (let y = range.start.y; y <= range.end.y; y++) {
    const from = y === range.start.y ? range.start.x - 1 : 0;
    const to = y === range.end.y ? range.end.x : term.cols;
    text += buffer.getLine(y - 1)?.translateToString(true, from, to) ?? "";
  }
  return text;
}

const sameAddress = (a: string, b: string) => {
  try {
    return new URL(a).href === new URL(b).href;
  } catch {
    return a === b;
  }
};

/** Whether the link's text shows an address that is not where it goes. */
export function misleads(shown: string, target: string): boolean {
  return webAddressMatches(shown).some((match) => !sameAddress(match.text, target));
}

let current: HTMLElement | undefined;

/** Shows the target next to the pointer, in place of the one shown before. */
export function showLinkTarget(target: string, event: MouseEvent): void {
  hideLinkTarget();
  const element = (current = document.createElement("div"));
  element.className = "link-target";
  element.setAttribute("role", "tooltip");
  element.textContent = target; // whole: a shortened address could hide where it goes
  document.body.appendChild(element);
  const box = element.getBoundingClientRect();
  const place = chipPlace({ w: box.width, h: box.height }, event.clientX, event.clientY, { w: window.innerWidth, h: window.innerHeight });
  element.style.left = `${place.left}px`;
  element.style.top = `${place.top}px`;
}

export function hideLinkTarget(): void {
  current?.remove();
  current = undefined;
}
