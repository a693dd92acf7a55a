import { describe, expect, it } from "vitest";
import { assistantKeyAction } from "./assistantKeys";

const key = (k: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean; composing?: boolean; code?: number } = {}) => ({
  key: k,
  keyCode: mods.code ?? 0,
  isComposing: mods.composing ?? false,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  shiftKey: mods.shift ?? false,
});

describe("keys in the assistant", () => {
  it.each([
    ["Enter in the input submits", key("Enter"), "idle", true, "submit"],
    ["Enter while composing does nothing", key("Enter", { composing: true }), "idle", true, null],
    ["key code 229 does nothing", key("Enter", { code: 229 }), "preview", true, null],
    ["Shift+Enter is a new line", key("Enter", { shift: true }), "idle", true, null],
    ["Enter in a preview submits again", key("Enter"), "preview", true, "submit"],
    ["Ctrl+Enter in a preview runs without generating", key("Enter", { ctrl: true }), "preview", true, "run"],
    ["Ctrl+Enter elsewhere in the bar runs", key("Enter", { ctrl: true }), "preview", false, "run"],
    ["Cmd+Enter runs too", key("Enter", { meta: true }), "preview", false, "run"],
    ["Ctrl+Shift+Enter types in", key("Enter", { ctrl: true, shift: true }), "preview", false, "insert"],
    ["Ctrl+Enter without a preview does nothing", key("Enter", { ctrl: true }), "idle", true, null],
    ["Ctrl+Enter on an error does nothing", key("Enter", { ctrl: true }), "error", true, null],
    ["Enter outside the input does nothing", key("Enter"), "idle", false, null],
    ["Escape with a card resets", key("Escape"), "preview", true, "reset"],
    ["Escape on an error resets", key("Escape"), "error", true, "reset"],
    ["Escape when idle leaves the input", key("Escape"), "idle", true, "leave"],
    ["Escape on the card closes it and leaves", key("Escape"), "preview", false, "dismiss"],
    ["Escape on an error card closes it and leaves", key("Escape"), "error", false, "dismiss"],
    ["Escape elsewhere in an idle bar does nothing", key("Escape"), "idle", false, null],
    ["other keys do nothing", key("a"), "idle", true, null],
  ] as const)("%s", (_name, event, phase, inInput, expected) => {
    expect(assistantKeyAction(event, phase, inInput)).toBe(expected);
  });
});
