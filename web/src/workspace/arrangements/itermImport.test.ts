import { describe, expect, it } from "vitest";
import { leaf, split, type LayoutNode } from "../layoutTree";
import { arrangementsFromIterm } from "./itermImport";

const pane = (folder?: string, active = false) => ({
  "View Type": "SessionView",
  ...(active ? { "Is Active": true } : {}),
  Session: folder ? { "Working Directory": folder } : {},
});
const sized = (view: object, width: number, height = 600) => ({ ...view, frame: { x: 0, y: 0, width, height } });
const splitter = (isVertical: boolean, ...Subviews: object[]) => ({ "View Type": "Splitter", isVertical, Subviews });
const arrangement = (...tabs: object[]) => JSON.stringify({ one: [{ Tabs: tabs }] });

const firstTab = (text: string) => arrangementsFromIterm(text)[0].tabs[0];
const rootOf = (text: string) => firstTab(text).root as LayoutNode;

describe("iTerm2 arrangements", () => {
  it.each<[string, object, LayoutNode]>([
    [
      "widths 100, 100, 200 side by side",
      splitter(true, sized(pane(), 100), sized(pane(), 100), sized(pane(), 200)),
      split("row", 0.25, leaf(0), split("row", 1 / 3, leaf(1), leaf(2))),
    ],
    ["widths 50 and 950, kept to the range", splitter(true, sized(pane(), 50), sized(pane(), 950)), split("row", 0.1, leaf(0), leaf(1))],
    ["heights of a stack", splitter(false, sized(pane(), 800, 300), sized(pane(), 800, 100)), split("col", 0.75, leaf(0), leaf(1))],
    ["a subview without frame, which counts 1", splitter(true, pane(), sized(pane(), 3)), split("row", 0.25, leaf(0), leaf(1))],
    ["a frame in text form, which counts 1", splitter(true, { ...pane(), frame: "{{0, 0}, {300, 600}}" }, sized(pane(), 3)), split("row", 0.25, leaf(0), leaf(1))],
    ["a width in text form, which counts 1", splitter(true, { ...pane(), frame: { width: "300" } }, sized(pane(), 3)), split("row", 0.25, leaf(0), leaf(1))],
    ["a negative width, which counts 1", splitter(true, sized(pane(), -300), sized(pane(), 3)), split("row", 0.25, leaf(0), leaf(1))],
    ["sizes that sum to 0", splitter(true, sized(pane(), 0), sized(pane(), 0)), split("row", 0.9, leaf(0), leaf(1))],
    ["a splitter of one", splitter(true, pane()), leaf(0)],
    ["a splitter without subviews is a pane", splitter(true), leaf(0)],
    [
      "nested splitters",
      splitter(true, sized(pane(), 100), sized(splitter(false, sized(pane(), 1, 1), sized(pane(), 1, 3)), 300)),
      split("row", 0.25, leaf(0), split("col", 0.25, leaf(1), leaf(2))),
    ],
  ])("turns %s into the tree", (_name, root, expected) => {
    expect(rootOf(arrangement({ Root: root }))).toEqual(expected);
  });

  it.each<[string, object, number, string]>([
    ["the last active pane wins", splitter(true, pane("/a/x", true), pane("/a/y", true)), 1, "y"],
    ["pane 0 names an inactive tab", splitter(true, pane("/a/x"), pane("/a/y")), 0, "x"],
    ["the first folder when the active pane has none", splitter(true, pane(), pane("/a/y/"), pane("/a/z", false)), 0, "y"],
    ["zsh without folders", pane(), 0, "zsh"],
  ])("titles a tab: %s", (_name, root, activePane, title) => {
    const tab = firstTab(arrangement({ Root: root }));
    expect([tab.activePane, tab.title]).toEqual([activePane, title]);
    expect(tab.profiles).toEqual({});
  });

  it("keeps the folders found, skips tabs without a root and names that give no tab", () => {
    const text = JSON.stringify({
      dev: [{ Tabs: [{ Root: splitter(true, pane("/srv/a"), pane()) }, { "Not Root": {} }] }, { Tabs: [{ Root: pane("/srv/b") }] }],
      empty: [{ Tabs: [{ title: "no root" }] }],
      broken: "not windows",
      windowless: [],
    });
    const imported = arrangementsFromIterm(text);
    expect(imported.map((a) => [a.name, a.tabs.length])).toEqual([["dev", 2]]);
    expect(imported[0].tabs.map((t) => t.cwds)).toEqual([{ "0": "/srv/a" }, { "0": "/srv/b" }]);
    expect(arrangementsFromIterm("[]")).toEqual([]);
    expect(() => arrangementsFromIterm("{not json")).toThrow();
  });
});
