// The workspace's menus, panels and dialogs that open over it, each open or closed.
import { useMemo, useState } from "react";

export const OVERLAY_NAMES = [
  "settings",
  "splitMenu",
  "favMenu",
  "arrMenu",
  "browse",
  "memory",
  "remote",
  "layout",
  "links",
  "profileJump",
] as const;
export type OverlayName = (typeof OVERLAY_NAMES)[number];

export interface Overlay {
  open: boolean;
  toggle(): void;
  close(): void;
  show(): void;
  set(open: boolean): void;
}

export type Overlays = Record<OverlayName, Overlay>;

/** Every overlay closed at start; one state for all, so closing several at once is one change. */
export function useOverlays(): Overlays {
  const [open, setOpen] = useState<ReadonlySet<OverlayName>>(() => new Set());
  const setters = useMemo(() => {
    const setOne = (name: OverlayName, to: boolean | ((was: boolean) => boolean)) =>
      setOpen((now) => {
        const next = typeof to === "function" ? to(now.has(name)) : to;
        if (next === now.has(name)) return now;
        const changed = new Set(now);
        if (next) changed.add(name);
        else changed.delete(name);
        return changed;
      });
    return Object.fromEntries(
      OVERLAY_NAMES.map((name) => [
        name,
        {
          toggle: () => setOne(name, (was) => !was),
          close: () => setOne(name, false),
          show: () => setOne(name, true),
          set: (to: boolean) => setOne(name, to),
        },
      ]),
    ) as Record<OverlayName, Omit<Overlay, "open">>;
  }, []);
  return useMemo(
    () => Object.fromEntries(OVERLAY_NAMES.map((name) => [name, { ...setters[name], open: open.has(name) }])) as Overlays,
    [open, setters],
  );
}
