import { describe, expect, it } from "vitest";
import { comboOf, createKeyHandler, keyHint, LINUX_DEFAULT_KEYS, type KeyActionId } from "./keys";

const press = (init: KeyboardEventInit) => new KeyboardEvent("keydown", { cancelable: true, ...init });

describe("key combinations", () => {
  it.each([
    [{ key: "T", code: "KeyT", ctrlKey: true, shiftKey: true }, "ctrl+shift+t"],
    [{ key: "|", code: "Backslash", ctrlKey: true, shiftKey: true }, "ctrl+shift+\\"],
    [{ key: "|", code: "Backslash", ctrlKey: true, altKey: true, shiftKey: true }, "ctrl+alt+shift+\\"],
    [{ key: "ArrowLeft", code: "ArrowLeft", ctrlKey: true, shiftKey: true }, "ctrl+shift+arrowleft"],
    [{ key: "Enter", code: "Enter", metaKey: true, ctrlKey: true }, "cmd+ctrl+enter"],
    [{ key: "c", code: "KeyC", ctrlKey: true }, "ctrl+c"],
    [{ key: "Shift", code: "ShiftLeft", shiftKey: true }, ""],
  ])("%j is %j", (init, combo) => expect(comboOf(press(init))).toBe(combo));

  it("writes hints the Linux way", () => {
    expect(keyHint("ctrl+shift+w")).toBe("Ctrl+Shift+W");
    expect(keyHint("ctrl+alt+shift+\\")).toBe("Ctrl+Alt+Shift+\\");
    expect(keyHint("ctrl+shift+arrowup")).toBe("Ctrl+Shift+↑");
  });

  it("binds every action to its own Ctrl+Shift key", () => {
    const combos = LINUX_DEFAULT_KEYS.map(([, combo]) => combo);
    expect(new Set(combos).size).toBe(combos.length);
    for (const combo of combos) expect(combo).toMatch(/^ctrl\+(alt\+)?shift\+/);
  });
});

describe("the key handler", () => {
  it("runs the bound action once, consuming the press, and lets other keys through to the terminal", () => {
    const ran: KeyActionId[] = [];
    const handle = createKeyHandler((action) => ran.push(action));
    const split = press({ key: "|", code: "Backslash", ctrlKey: true, shiftKey: true });
    expect(handle(split)).toBe(true);
    expect(handle(split)).toBe(true); // the terminal asks again about the same press
    expect(split.defaultPrevented).toBe(true);
    expect(ran).toEqual(["split_right"]);

    const interrupt = press({ key: "c", code: "KeyC", ctrlKey: true });
    expect(handle(interrupt)).toBe(false);
    expect(interrupt.defaultPrevented).toBe(false);
    expect(ran).toEqual(["split_right"]);
  });
});
