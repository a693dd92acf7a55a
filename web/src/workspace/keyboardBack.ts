// What closes over the panes hands the keyboard back to the active pane once it is gone (the next
// frame), unless a field or a dialog of the page took the keyboard meanwhile.
import { focusedTextField } from "./dispatcher";

const keyboardTaken = () =>
  focusedTextField() !== null || document.activeElement?.closest('[role="dialog"], [role="alertdialog"]') != null;

export function keyboardBackLater(focusActivePane: () => void): void {
  requestAnimationFrame(() => {
    if (!keyboardTaken()) focusActivePane();
  });
}
