// Dragging one switcher element onto another: the two are previewed in each other's places.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The drag starts once the pointer has moved this far (horizontal plus vertical). */
export const DRAG_THRESHOLD_PX = 5;

const round3 = (n: number) => Math.round(n * 1000) / 1000;

/** Moves and scales an element from its own box onto another's (origin at the top left). */
export function swapTransform(from: Box, to: Box): string {
  const dx = round3(to.left - from.left);
  const dy = round3(to.top - from.top);
  const sx = from.width > 0 ? round3(to.width / from.width) : 1;
  const sy = from.height > 0 ? round3(to.height / from.height) : 1;
  return `translate(${dx}px, ${dy}px) scale(${sx}, ${sy})`;
}

export const movedFarEnough = (dx: number, dy: number) => Math.abs(dx) + Math.abs(dy) >= DRAG_THRESHOLD_PX;

const contains = (box: Box, x: number, y: number) =>
  x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;

/** Each element's box as laid out, measured before any preview moves it. */
export function layoutBoxes(elements: ReadonlyMap<number, HTMLElement>): Map<number, Box> {
  return new Map([...elements].map(([position, el]) => [position, el.getBoundingClientRect()]));
}

/** The element under the point, by its box; by the page's hit test when every box is empty. */
export function elementAt(boxes: ReadonlyMap<number, Box>, x: number, y: number): number | null {
  const all = [...boxes];
  if (all.every(([, box]) => box.width === 0 && box.height === 0)) {
    const hit = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-switcher-pos]");
    return hit ? Number(hit.dataset.switcherPos) : null;
  }
  return all.find(([, box]) => contains(box, x, y))?.[0] ?? null;
}
