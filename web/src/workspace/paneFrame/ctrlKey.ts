// Whether Control is held, as the window's own key events tell it: a mouse event's flag alone misses
// a Control press that the system took for its own gesture.
import { useSyncExternalStore } from "react";

let held = false;
let watching = false;
const listeners = new Set<() => void>();

function setHeld(now: boolean): void {
  if (now === held) return;
  held = now;
  for (const listener of listeners) listener();
}

/** Starts following Control once for the page's life; later calls do nothing. */
export function watchCtrlKey(): void {
  if (watching) return;
  watching = true;
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key === "Control" || event.ctrlKey) setHeld(true);
    },
    true,
  );
  window.addEventListener(
    "keyup",
    (event) => {
      if (event.key === "Control" || !event.ctrlKey) setHeld(false);
    },
    true,
  );
  window.addEventListener("blur", () => setHeld(false), true);
}

export function ctrlIsDown(event?: { ctrlKey: boolean }): boolean {
  return held || event?.ctrlKey === true;
}

/** Control held, for rendering: re-renders the caller when it changes. */
export function useCtrlHeld(): boolean {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => held,
  );
}

/** A press of the primary or secondary button with Control and no other modifier. */
export function isCtrlClick(event: Pick<MouseEvent, "button" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">): boolean {
  return (event.button === 0 || event.button === 2) && ctrlIsDown(event) && !event.metaKey && !event.altKey && !event.shiftKey;
}
