import { describe, expect, it } from "vitest";
import { acceleratorOf, comboOf, defaultKeyOf, FIXED_KEYS, KEY_ACTIONS, keyHint, tabDigitAction } from "./keys";

const press = (init: KeyboardEventInit) => new KeyboardEvent("keydown", { cancelable: true, ...init });

describe("key combinations", () => {
  it.each([
    [{ key: "T", code: "KeyT", ctrlKey: true, shiftKey: true }, "ctrl+shift+t"],
    [{ key: "|", code: "Backslash", ctrlKey: true, shiftKey: true }, "ctrl+shift+\\"],
    [{ key: "|", code: "Backslash", ctrlKey: true, altKey: true, shiftKey: true }, "ctrl+alt+shift+\\"],
    [{ key: "<", code: "Comma", ctrlKey: true, shiftKey: true }, "ctrl+shift+,"],
    [{ key: "}", code: "BracketRight", ctrlKey: true, shiftKey: true }, "ctrl+shift+]"],
    [{ key: "ArrowLeft", code: "ArrowLeft", ctrlKey: true, shiftKey: true }, "ctrl+shift+arrowleft"],
    [{ key: "Enter", code: "Enter", metaKey: true, ctrlKey: true }, "cmd+ctrl+enter"],
    [{ key: "=", code: "Equal", ctrlKey: true }, "ctrl+="],
    [{ key: "PageDown", code: "PageDown", ctrlKey: true, altKey: true }, "ctrl+alt+pagedown"],
    [{ key: "c", code: "KeyC", ctrlKey: true }, "ctrl+c"],
    [{ key: "Shift", code: "ShiftLeft", shiftKey: true }, ""],
  ])("%j is %j", (init, combo) => expect(comboOf(press(init))).toBe(combo));
});

/** What browsers keep for their windows and tabs, and never pass to a page. */
const BROWSER_KEPT = /^ctrl\+(shift\+)?(w|n|t|tab|pageup|pagedown)$/;

describe.each([
  ["a desktop window", false],
  ["a browser tab", true],
])("the default keys in %s", (_, inBrowser) => {
  const defaults = KEY_ACTIONS.map((a) => defaultKeyOf(a, inBrowser)).filter((combo) => combo !== "");

  it("holds the 39 actions, every one but the pairing panel with its own key that no fixed key shares", () => {
    expect(KEY_ACTIONS).toHaveLength(39);
    expect(new Set(KEY_ACTIONS.map((a) => a.id)).size).toBe(39);
    expect(KEY_ACTIONS.filter((a) => a.defaultKey === "").map((a) => a.id)).toEqual(["remote_pair"]);
    expect(new Set(defaults).size).toBe(defaults.length);
    for (const combo of defaults) {
      expect(FIXED_KEYS[combo]).toBeUndefined();
      expect(tabDigitAction(combo)).toBeNull();
    }
  });

  it("leaves Ctrl+letter, Alt+Tab and Super to the terminal and the desktop", () => {
    for (const combo of defaults) {
      expect(combo).not.toMatch(/^ctrl\+[a-z]$/);
      expect(combo).not.toMatch(/^(cmd\+|alt\+(shift\+)?tab$)/);
    }
  });

  it("leaves a browser tab's keys to the browser only in a browser tab", () => {
    expect(defaults.some((combo) => BROWSER_KEPT.test(combo))).toBe(!inBrowser);
  });

  it("gives every default an accelerator without Cmd, except the switcher's page keys", () => {
    for (const action of KEY_ACTIONS) {
      const { id } = action;
      const defaultKey = defaultKeyOf(action, inBrowser);
      const accel = acceleratorOf(defaultKey);
      if (id === "terminal_next" || id === "terminal_prev" || defaultKey === "") continue;
      expect(accel, id).not.toBeNull();
      expect(accel).not.toMatch(/Cmd/);
    }
  });
});

describe("how keys are written", () => {
  it.each([
    ["ctrl+shift+t", "Ctrl+Shift+T", "Ctrl+Shift+T"],
    ["cmd+shift+p", "Cmd+Shift+P", "Super+Shift+P"],
    ["ctrl+alt+shift+\\", "Ctrl+Alt+Shift+\\", "Ctrl+Alt+Shift+\\"],
    ["ctrl+=", "Ctrl+Plus", "Ctrl+="],
    ["ctrl++", "Ctrl+Plus", "Ctrl++"],
    ["ctrl+alt+shift+arrowleft", "Ctrl+Alt+Shift+Left", "Ctrl+Alt+Shift+←"],
    ["ctrl+shift+enter", "Ctrl+Shift+Enter", "Ctrl+Shift+Enter"],
    ["ctrl+tab", "Ctrl+Tab", "Ctrl+Tab"],
    ["alt+ ", "Alt+Space", "Alt+Space"],
    ["ctrl+shift+,", "Ctrl+Shift+,", "Ctrl+Shift+,"],
    ["ctrl+7", "Ctrl+7", "Ctrl+7"],
    ["ctrl+alt+pagedown", null, "Ctrl+Alt+PgDn"],
    ["ctrl+§", null, "Ctrl+§"],
    ["ctrl+f5", null, "Ctrl+F5"],
    ["", null, ""],
  ])("%j: accelerator %j, hint %j", (combo, accel, hint) => {
    expect(acceleratorOf(combo)).toBe(accel);
    expect(keyHint(combo)).toBe(hint);
  });
});
