// Three pointer rules for the emulator's element: a drag selects text even while a program asked
// only for clicks, a button released outside the window does not stay pressed, and a Control
// click leaves the selection alone.

const PRIMARY = 0;
/** A move shorter than this on both axes is still a click. */
const DRAG_THRESHOLD_PX = 4;

/**
 * A copy of a mouse event. Shift forces a selection in the emulator on Linux, as Option does on a Mac.
 */
function copyOf(event: MouseEvent, type: string, forceSelection: boolean): MouseEvent {
  return new MouseEvent(type, {
    bubbles: true,
    cancelable: true,
    composed: true,
    clientX: event.clientX,
    clientY: event.clientY,
    screenX: event.screenX,
    screenY: event.screenY,
    button: event.button,
    buttons: type === "mouseup" ? 0 : event.buttons || 1,
    detail: event.detail,
    shiftKey: forceSelection,
  });
}

const withModifier = (event: MouseEvent) => event.altKey || event.shiftKey || event.metaKey || event.ctrlKey;

/**
 * In click-only mouse mode ("vt200") the emulator gives presses to the program and never selects.
 * The press is held back: a move of 4 px or more turns it into a forced selection, otherwise the
 * program gets the press and its release as one click.
 */
export function installDragFix(element: HTMLElement, mouseMode: () => string): () => void {
  const doc = element.ownerDocument;
  const view = doc.defaultView ?? window;
  let dispatching = false;
  let stopPress: (() => void) | undefined;

  const dispatch = (target: EventTarget, event: MouseEvent) => {
    dispatching = true;
    try {
      target.dispatchEvent(event);
    } finally {
      dispatching = false;
    }
  };

  const press = (event: MouseEvent) => {
    if (dispatching || event.button !== PRIMARY || withModifier(event) || mouseMode() !== "vt200") return;
    event.preventDefault();
    event.stopImmediatePropagation();
    stopPress?.();
    const first = event;
    const target = event.target instanceof Element ? event.target : element;
    let dragging = false;

    const finish = (last: MouseEvent) => {
      stopPress?.();
      if (dragging) {
        dispatch(doc, copyOf(last, "mouseup", true));
      } else {
        dispatch(target, copyOf(first, "mousedown", false));
        dispatch(doc, copyOf(last, "mouseup", false));
      }
    };
    const move = (event: MouseEvent) => {
      if (dispatching) return;
      if (event.buttons === 0) return finish(event);
      if (!dragging) {
        const far = Math.abs(event.clientX - first.clientX) >= DRAG_THRESHOLD_PX || Math.abs(event.clientY - first.clientY) >= DRAG_THRESHOLD_PX;
        if (!far) return;
        dragging = true;
        dispatch(target, copyOf(first, "mousedown", true));
      }
      dispatch(doc, copyOf(event, "mousemove", true));
    };
    const release = (event: MouseEvent) => {
      if (!dispatching) finish(event);
    };
    const cancel = () => finish(first);
    doc.addEventListener("mousemove", move, true);
    doc.addEventListener("mouseup", release, true);
    doc.addEventListener("pointercancel", cancel, true);
    view.addEventListener("blur", cancel);
    stopPress = () => {
      stopPress = undefined;
      doc.removeEventListener("mousemove", move, true);
      doc.removeEventListener("mouseup", release, true);
      doc.removeEventListener("pointercancel", cancel, true);
      view.removeEventListener("blur", cancel);
    };
  };

  element.addEventListener("mousedown", press, true);
  return () => {
    stopPress?.();
    element.removeEventListener("mousedown", press, true);
  };
}

/**
 * A press with Control alone is the pane's own gesture (a Control double-click zooms the pane), not
 * the emulator's: while no program takes the mouse it reaches neither the emulator nor the word
 * selection, so the selection and the primary selection stay as they were.
 */
export function installControlPressKeepsSelection(element: HTMLElement, mouseMode: () => string): () => void {
  const press = (event: MouseEvent) => {
    if (event.button !== PRIMARY || !event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return;
    if (mouseMode() !== "none") return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  element.addEventListener("mousedown", press, true);
  return () => element.removeEventListener("mousedown", press, true);
}

/** A release the page never saw (the button let go outside the window) is sent once the pointer comes back or the window loses focus. */
export function installStuckButtonFix(element: HTMLElement): () => void {
  const doc = element.ownerDocument;
  const view = doc.defaultView ?? window;
  let pressed = false;

  const release = (x: number, y: number) => {
    pressed = false;
    doc.dispatchEvent(new MouseEvent("mouseup", { bubbles: true, clientX: x, clientY: y, buttons: 0 }));
  };
  const press = (event: MouseEvent) => {
    if (event.button === PRIMARY) pressed = true;
  };
  const released = () => {
    pressed = false;
  };
  const move = (event: MouseEvent) => {
    if (pressed && event.buttons === 0) release(event.clientX, event.clientY);
  };
  const blur = () => {
    if (pressed) release(0, 0);
  };
  element.addEventListener("mousedown", press, true);
  doc.addEventListener("mouseup", released, true);
  doc.addEventListener("mousemove", move, true);
  view.addEventListener("blur", blur);
  return () => {
    element.removeEventListener("mousedown", press, true);
    doc.removeEventListener("mouseup", released, true);
    doc.removeEventListener("mousemove", move, true);
    view.removeEventListener("blur", blur);
  };
}
