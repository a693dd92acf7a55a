// Pointer handling of the switcher's elements: hover highlights, a click jumps, a drag swaps.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import { elementAt, layoutBoxes, movedFarEnough, swapTransform, type Box } from "./swapDrag";
import type { Switcher } from "./useSwitcher";

interface Press {
  position: number;
  x: number;
  y: number;
  dragging: boolean;
  target: number | null;
  /** The boxes at the drag's start: the previews move the elements, not where they belong. */
  boxes: Map<number, Box>;
}

const PREVIEW_TRANSITION = "transform 180ms ease-out";
const reducedMotion = () => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;

export function useSwapDrag(switcher: Switcher, count: number, swap: (from: number, to: number) => void) {
  const elements = useRef(new Map<number, HTMLElement>());
  const press = useRef<Press | null>(null);
  const ignoreClick = useRef(false);
  const latest = useRef({ switcher, swap, count });
  latest.current = { switcher, swap, count };

  const clearTransforms = (animated: boolean) => {
    for (const el of elements.current.values()) {
      el.style.transition = animated && !reducedMotion() ? PREVIEW_TRANSITION : "none";
      el.style.transform = "";
    }
  };
  const preview = (boxes: ReadonlyMap<number, Box>, dragged: number, target: number | null) => {
    const transition = reducedMotion() ? "none" : PREVIEW_TRANSITION;
    for (const el of elements.current.values()) {
      el.style.transition = transition;
      el.style.transform = "";
      el.style.transformOrigin = "0 0";
    }
    if (target === null) return;
    const a = elements.current.get(dragged);
    const b = elements.current.get(target);
    const boxA = boxes.get(dragged);
    const boxB = boxes.get(target);
    if (!a || !b || !boxA || !boxB) return;
    a.style.transform = swapTransform(boxA, boxB);
    b.style.transform = swapTransform(boxB, boxA);
  };

  useEffect(() => {
    const onMove = (event: PointerEvent) => {
      const p = press.current;
      if (!p) return;
      if (!p.dragging) {
        if (latest.current.count < 2 || !movedFarEnough(event.clientX - p.x, event.clientY - p.y)) return;
        p.dragging = true;
        p.boxes = layoutBoxes(elements.current);
        latest.current.switcher.setDragging(true);
      }
      const under = elementAt(p.boxes, event.clientX, event.clientY);
      const target = under === p.position ? null : under;
      if (target !== p.target) {
        p.target = target;
        preview(p.boxes, p.position, target);
      }
    };
    const onUp = () => {
      const p = press.current;
      press.current = null;
      if (!p?.dragging) return;
      clearTransforms(false);
      ignoreClick.current = true;
      const { switcher, swap } = latest.current;
      if (p.target !== null) {
        swap(p.position, p.target);
        switcher.highlight(p.target);
      }
      switcher.setDragging(false);
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    return () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
    };
  }, []);

  /** What each element of the switcher needs. */
  return (position: number) => ({
    "data-switcher-pos": position,
    ref: (el: HTMLElement | null) => {
      if (el) elements.current.set(position, el);
      else elements.current.delete(position);
    },
    onPointerDown: (event: ReactPointerEvent) => {
      if (event.button !== 0) return;
      event.preventDefault();
      ignoreClick.current = false;
      press.current = { position, x: event.clientX, y: event.clientY, dragging: false, target: null, boxes: new Map() };
    },
    onPointerMove: () => {
      if (!press.current?.dragging) latest.current.switcher.highlight(position);
    },
    onClick: () => {
      if (ignoreClick.current) {
        ignoreClick.current = false;
        return;
      }
      latest.current.switcher.jump(position);
    },
  });
}
