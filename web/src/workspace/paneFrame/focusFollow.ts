// Focus that follows the pointer into a pane, held back while the user works elsewhere.
import { focusedTextField } from "../dispatcher";

let suspended = false;

/** After a jump to a pane by keyboard, the pane under the pointer waits until the pointer leaves a pane. */
export function suspendFocusFollow(): void {
  suspended = true;
}

export function clearFocusFollowSuspension(): void {
  suspended = false;
}

export interface PointerEnterContext {
  focusFollowsMouse: boolean;
  focused: boolean;
  dragging: boolean;
}

/** Whether a pane the pointer just entered takes the focus; a field of the page's own forms keeps it. */
export function followsPointer({ focusFollowsMouse, focused, dragging }: PointerEnterContext): boolean {
  return focusFollowsMouse && !focused && !dragging && !suspended && focusedTextField() === null;
}
