import { describe, expect, it } from "vitest";
import { holdKeyOf, stepFrom, stepRowFrom } from "./switcherSteps";
import type { TabGroup } from "./terminalEntries";

const group = (tabId: number, indexes: number[]): TabGroup => ({ tabId, label: `t${tabId}`, icon: "", indexes });

describe("step", () => {
  it.each([
    ["one terminal: nothing", 1, 0, 1, null],
    ["two: the other one", 2, 0, 1, 1],
    ["wraps forward", 5, 4, 1, 0],
    ["wraps backward", 5, 0, -1, 4],
    ["from the middle", 5, 2, -1, 1],
  ])("%s", (_, count, from, d, expected) => {
    expect(stepFrom(count, from, d)).toBe(expected);
  });
});

describe("stepRow", () => {
  // Tab A holds positions 0–2, tab B 3–4, tab C 5.
  const groups = [group(1, [0, 1, 2]), group(2, [3, 4]), group(3, [5])];
  it.each([
    ["third pane down into a tab of two: its second pane", 2, 1, "grid", 4],
    ["first pane down", 0, 1, "grid", 3],
    ["last tab down wraps to the first", 5, 1, "grid", 0],
    ["first tab up wraps to the last", 1, -1, "grid", 5],
    ["list layout steps one terminal", 2, 1, "list", 3],
  ] as const)("%s", (_, from, d, layout, expected) => {
    expect(stepRowFrom(groups, 6, from, d, layout)).toBe(expected);
  });

  it("does nothing in the grid with a single tab", () => {
    expect(stepRowFrom([group(1, [0, 1])], 2, 0, 1, "grid")).toBeNull();
  });
});

describe("hold key", () => {
  it.each([
    ["ctrl+alt+pagedown", "Alt"],
    ["alt+tab", "Alt"],
    ["cmd+shift+]", "Meta"],
    ["ctrl+shift+pagedown", "Control"],
    ["shift+f5", null],
  ])("%s → %s", (combo, key) => {
    expect(holdKeyOf(combo)).toBe(key);
  });
});
