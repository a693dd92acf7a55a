// The workspace's keys on Linux, and the handler that sees every key press before the terminal.

export type KeyActionId =
  | "new_tab"
  | "close_pane"
  | "split_right"
  | "split_down"
  | "pane_focus_left"
  | "pane_focus_down"
  | "pane_focus_up"
  | "pane_focus_right"
  | "zoom_pane";

/**
 * Default keys, in lookup order. Where the Mac uses Cmd, Linux uses Ctrl+Shift, so Ctrl+letter stays
 * with the terminal; a Shift the Mac adds on top becomes Alt+Shift. Pane focus takes Ctrl+Shift+arrow,
 * leaving Ctrl+Alt+Shift+arrow free for moving panes.
 */
export const LINUX_DEFAULT_KEYS: ReadonlyArray<readonly [KeyActionId, string]> = [
  ["new_tab", "ctrl+shift+t"],
  ["close_pane", "ctrl+shift+w"],
  ["split_right", "ctrl+shift+\\"],
  ["split_down", "ctrl+alt+shift+\\"],
  ["pane_focus_left", "ctrl+shift+arrowleft"],
  ["pane_focus_down", "ctrl+shift+arrowdown"],
  ["pane_focus_up", "ctrl+shift+arrowup"],
  ["pane_focus_right", "ctrl+shift+arrowright"],
  ["zoom_pane", "ctrl+shift+enter"],
];

const MODIFIER_KEYS = new Set(["Meta", "Control", "Alt", "Shift"]);

/** With Shift held these keys report another character; the combination names the key itself. */
const UNSHIFTED: Readonly<Record<string, string>> = {
  Backslash: "\\", BracketLeft: "[", BracketRight: "]", Minus: "-", Equal: "=", Semicolon: ";", Quote: "'",
  Comma: ",", Period: ".", Slash: "/", Backquote: "`", Digit0: "0", Digit1: "1", Digit2: "2", Digit3: "3",
  Digit4: "4", Digit5: "5", Digit6: "6", Digit7: "7", Digit8: "8", Digit9: "9",
};

/** "cmd+ctrl+alt+shift+key" with the held modifiers in that order; "" for a modifier alone. */
export function comboOf(event: Pick<KeyboardEvent, "key" | "code" | "metaKey" | "ctrlKey" | "altKey" | "shiftKey">): string {
  if (MODIFIER_KEYS.has(event.key)) return "";
  const key = (event.shiftKey && UNSHIFTED[event.code]) || event.key.toLowerCase();
  const held = [event.metaKey && "cmd", event.ctrlKey && "ctrl", event.altKey && "alt", event.shiftKey && "shift"];
  return [...held.filter(Boolean), key].join("+");
}

const KEY_NAMES: Readonly<Record<string, string>> = {
  arrowleft: "←", arrowright: "→", arrowup: "↑", arrowdown: "↓", enter: "Enter",
};
const MODIFIER_NAMES: Readonly<Record<string, string>> = { cmd: "Super", ctrl: "Ctrl", alt: "Alt", shift: "Shift" };

/** How a key is written in a tooltip: "Ctrl+Shift+W". */
export function keyHint(combo: string): string {
  const parts = combo.split("+");
  const key = parts.pop()!;
  return [...parts.map((p) => MODIFIER_NAMES[p] ?? p), KEY_NAMES[key] ?? key.toUpperCase()].join("+");
}

export function defaultKeyOf(action: KeyActionId): string {
  return LINUX_DEFAULT_KEYS.find(([id]) => id === action)![1];
}

type MarkedEvent = KeyboardEvent & { __ormavelHandled?: boolean };

/**
 * Runs the action bound to a press. A press it takes is marked, so the window's listener and a
 * terminal never act on it twice.
 */
export function createKeyHandler(dispatch: (action: KeyActionId) => void): (event: KeyboardEvent) => boolean {
  const lookup = new Map<string, KeyActionId>();
  for (const [id, combo] of LINUX_DEFAULT_KEYS) if (combo && !lookup.has(combo)) lookup.set(combo, id);
  return (event) => {
    const marked = event as MarkedEvent;
    if (marked.__ormavelHandled) return true;
    const action = lookup.get(comboOf(event));
    if (!action) return false;
    marked.__ormavelHandled = true;
    event.preventDefault();
    dispatch(action);
    return true;
  };
}
