// Where the profile picker's list opens beside its button.

export const PICKER_MAX_HEIGHT = 320;
const PICKER_MIN_WIDTH = 180;
const GAP = 4;
const MARGIN = 8;

export interface ButtonBox {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

/** Fixed-position box: `top` when below the button, `bottom` (from the window's bottom) when above. */
export interface PickerPlacement {
  top?: number;
  bottom?: number;
  left: number;
  minWidth: number;
}

/** Below unless it fits only above; the height is the measured one, else a guess from the entry count. */
export function placePicker(
  button: ButtonBox,
  window: { width: number; height: number },
  entries: number,
  measuredHeight?: number,
): PickerPlacement {
  const height = measuredHeight ?? Math.min(30 * entries + 12, PICKER_MAX_HEIGHT);
  const spaceBelow = window.height - button.bottom;
  const spaceAbove = button.top;
  const minWidth = Math.max(button.width, PICKER_MIN_WIDTH);
  const left = Math.max(GAP, Math.min(button.left, window.width - minWidth - GAP));
  if (spaceBelow - MARGIN >= height || spaceAbove < height) return { top: button.bottom + GAP, left, minWidth };
  return { bottom: window.height - button.top + GAP, left, minWidth };
}

/** The cursor one step on, wrapping; -1 without entries. */
export function movedCursor(cursor: number, step: 1 | -1, count: number): number {
  if (count === 0) return -1;
  return (((cursor + step) % count) + count) % count;
}
