// The switcher's controller: which terminal is highlighted while the hold key is down, and the
// release that jumps to it.
import { useEffect, useMemo, useRef, useState } from "react";
import { holdKeyDown, stepFrom, stepRowFrom, type HoldKey, type SwitcherLayout } from "./switcherSteps";
import { tabGroups, type TerminalEntry } from "./terminalEntries";

export interface SwitcherSource {
  entries: readonly TerminalEntry[];
  /** Position of the active tab's active pane; −1 when not found. */
  current: number;
  choose(entry: TerminalEntry): void;
  holdKey: HoldKey | null;
  layout: SwitcherLayout;
}

export function useSwitcher(source: SwitcherSource) {
  const [index, setIndex] = useState<number | null>(null);
  const dragging = useRef(false);
  const latest = useRef({ source, index });
  latest.current = { source, index };
  const { entries } = source;

  const controller = useMemo(() => {
    const now = () => latest.current;
    const set = (next: number | null) => {
      latest.current.index = next;
      setIndex(next);
    };
    const close = () => {
      dragging.current = false;
      set(null);
    };
    const jump = (position: number) => {
      const entry = now().source.entries[position];
      close();
      if (entry) now().source.choose(entry);
    };
    return {
      step(d: number) {
        const { source, index } = now();
        const next = stepFrom(source.entries.length, index ?? Math.max(0, source.current), d);
        if (next !== null) set(next);
      },
      stepRow(d: number) {
        const { source, index } = now();
        const from = index ?? Math.max(0, source.current);
        const next = stepRowFrom(tabGroups(source.entries), source.entries.length, from, d, source.layout);
        if (next !== null) set(next);
      },
      highlight(position: number) {
        if (now().index !== null) set(position);
      },
      commit() {
        const { index } = now();
        if (index !== null) jump(index);
      },
      cancel: close,
      jump,
      setDragging(on: boolean) {
        dragging.current = on;
      },
    };
  }, []);

  // Fewer terminals than the highlight: the last one, or closed when none is left.
  useEffect(() => {
    if (index === null || index < entries.length) return;
    if (entries.length === 0) controller.cancel();
    else controller.highlight(entries.length - 1);
  }, [index, entries.length, controller]);

  // Releasing the hold key commits; heard before the page's other handlers.
  const open = index !== null;
  useEffect(() => {
    if (!open) return;
    const onKeyUp = (event: KeyboardEvent) => {
      const key = latest.current.source.holdKey;
      if (key === null || dragging.current) return;
      if (event.key === key || !holdKeyDown(key, event)) controller.commit();
    };
    window.addEventListener("keyup", onKeyUp, true);
    return () => window.removeEventListener("keyup", onKeyUp, true);
  }, [open, controller]);

  return { ...controller, open, index, groups: useMemo(() => tabGroups(entries), [entries]) };
}

export type Switcher = ReturnType<typeof useSwitcher>;
