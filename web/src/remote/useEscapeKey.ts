// Escape anywhere in the window goes to the panel or picker shown last, before the workspace's keys
// or the terminal see it, and wherever the focus is: the button that had it may be gone or disabled.
import { useLayoutEffect, useRef } from "react";

type Owner = { current: () => void };
const owners: Owner[] = [];

function onKey(event: KeyboardEvent): void {
  const top = owners.at(-1);
  if (!top || event.key !== "Escape" || event.isComposing) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  top.current();
}

/** Whether a panel or picker holds Escape now; the workspace's own Escape leaves it alone then. */
export const escapeHeld = () => owners.length > 0;

export function useEscapeKey(callback: () => void, enabled: boolean): void {
  const latest = useRef(callback);
  latest.current = callback;
  // Before the panel is painted, so an Escape pressed the moment it shows is already its own.
  useLayoutEffect(() => {
    if (!enabled) return;
    if (owners.length === 0) window.addEventListener("keydown", onKey, true);
    owners.push(latest);
    return () => {
      owners.splice(owners.lastIndexOf(latest), 1);
      if (owners.length === 0) window.removeEventListener("keydown", onKey, true);
    };
  }, [enabled]);
}
