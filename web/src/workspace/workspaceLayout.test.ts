import { describe, expect, it } from "vitest";
import { directionalNeighbour, equalize, leaf, leafIds, split, type LayoutNode } from "./layoutTree";
import * as W from "./workspaceLayout";

const ctx: W.ProfileContext = {
  activeProfileId: "active",
  firstProfileId: "first",
  profileExists: (id) => ["active", "first", "other"].includes(id),
  profileOfPane: (id) => (id === 0 ? "other" : undefined),
  startFolder: (id) => (id === "active" ? "  ~/work  " : undefined),
};

const fresh = () => W.initialLayout(ctx).layout;
const ratios = (n: LayoutNode): number[] => (n.type === "leaf" ? [] : [n.ratio, ...ratios(n.a), ...ratios(n.b)]);

describe("layout tree", () => {
  it("splits row then col into a row whose b is a col of the new panes", () => {
    let s = fresh();
    s = W.splitActivePane(s, ctx, "row").layout;
    const second = W.splitActivePane(s, ctx, "col");
    s = second.layout;
    expect(W.activeTab(s).root).toEqual(split("row", 0.5, leaf(0), split("col", 0.5, leaf(1), leaf(2))));
    expect(W.activeTab(s).activePane).toBe(2);
    expect(second.created).toEqual([{ id: 2, profileId: "active" }]); // profile of the split pane, no folder
  });

  it("equalizes a chain so every pane gets the same share", () => {
    const chain = split("row", 0.5, leaf(0), split("row", 0.5, leaf(1), split("row", 0.5, leaf(2), leaf(3))));
    expect(ratios(equalize(chain))).toEqual([1 / 4, 1 / 3, 1 / 2]);
  });

  it("picks the directional neighbour by gap, offset, then leaf order", () => {
    const tree = split("col", 0.5, split("row", 0.5, leaf(1), leaf(2)), leaf(3));
    expect(directionalNeighbour(tree, 3, "up")).toBe(1);
    expect(directionalNeighbour(tree, 1, "right")).toBe(2);
    expect(directionalNeighbour(tree, 2, "down")).toBe(3);
    expect(directionalNeighbour(tree, 1, "left")).toBeNull();
  });

  it("clamps resizes and keeps other splits", () => {
    let s = W.splitActivePane(W.splitActivePane(fresh(), ctx, "row").layout, ctx, "col").layout;
    s = W.resizePane(s, s.activeTabId, "", 0.95);
    s = W.resizePane(s, s.activeTabId, "b", 0.01);
    expect(ratios(W.activeTab(s).root)).toEqual([0.9, 0.1]);
  });

  it.each([
    ["grid4", 6, [[0, 1], [2, 3], [4, 5]]],
    ["grid4", 1, [[0, 1], [2, 3]]],
    ["cols2", 1, [[0, 1]]],
    ["rows2", 1, [[0], [1]]],
    ["grid8", 8, [[0, 1, 2, 3], [4, 5, 6, 7]]],
  ] as const)("applies %s to %i panes", (preset, panes, rows) => {
    let s = fresh();
    for (let i = 1; i < panes; i++) s = W.splitActivePane(s, ctx, "row").layout;
    const change = W.applyLayoutPreset(s, ctx, preset);
    expect(leafIds(W.activeTab(change.layout).root)).toEqual(rows.flat());
    expect(change.created.every((p) => p.profileId === "first")).toBe(true);
    expect(change.created).toHaveLength(Math.max(0, rows.flat().length - panes));
  });
});

describe("tabs and panes", () => {
  it("replaces the only tab with a fresh one when its last pane closes", () => {
    const s = fresh();
    const change = W.closeActivePane(s, ctx);
    expect(change.layout.tabs.map((t) => t.id)).toEqual([1]);
    expect(change.created).toEqual([{ id: 1, profileId: "active", folder: "~/work" }]);
  });

  it("activates the next pane after a close, the previous one for the last", () => {
    let s = fresh();
    s = W.splitActivePane(s, ctx, "row").layout;
    s = W.splitActivePane(s, ctx, "row").layout; // panes 0 1 2, active 2
    s = W.setActivePane(s, s.activeTabId, 1);
    s = W.closeActivePane(s, ctx).layout;
    expect(W.activeTab(s).activePane).toBe(2);
    s = W.closeActivePane(s, ctx).layout;
    expect(W.activeTab(s).activePane).toBe(0);
  });

  it("closes tabs keeping the position and cycles and goes to tabs", () => {
    let s = fresh();
    for (let i = 0; i < 3; i++) s = W.addTab(s, ctx).layout; // tabs 0..3, active 3
    s = W.gotoTab(s, 2);
    s = W.closeTab(s, ctx, 1).layout;
    expect(s.activeTabId).toBe(2);
    s = W.closeTab(s, ctx, 3).layout;
    expect(s.activeTabId).toBe(2);
    expect(W.cycleTab(s, 1).activeTabId).toBe(0);
    expect(W.gotoTab(s, 9)).toBe(s);
  });

  it("moves the only pane of a tab into another and undoes it", () => {
    let s = W.addTab(fresh(), ctx).layout; // tab 0: pane 0, tab 1: pane 1
    const before = s.tabs;
    s = W.movePane(s, 1, 0, "right");
    expect(s.tabs).toHaveLength(1);
    expect(W.activeTab(s).root).toEqual(split("row", 0.5, leaf(0), leaf(1)));
    s = W.undoPaneMove(s);
    expect(s.tabs).toEqual(before);
  });

  it("drops undo entries recorded before panes opened or closed", () => {
    let s = W.splitActivePane(fresh(), ctx, "row").layout;
    s = W.swapPanes(s, 0, 1);
    s = W.splitActivePane(s, ctx, "col").layout;
    const undone = W.undoPaneMove(s);
    expect(undone.tabs).toBe(s.tabs);
    expect(undone.undo).toHaveLength(0);
  });

  it("swaps panes across tabs and hands over the active pane", () => {
    let s = W.addTab(fresh(), ctx).layout;
    s = W.splitActivePane(s, ctx, "row").layout; // tab 1: panes 1, 2 (active 2)
    s = W.swapPanes(s, 0, 2);
    expect(leafIds(s.tabs[0].root)).toEqual([2]);
    expect(s.tabs[0].activePane).toBe(2);
    expect(leafIds(s.tabs[1].root)).toEqual([1, 0]);
    expect(s.tabs[1].activePane).toBe(0);
    expect(s.activeTabId).toBe(1);
  });

  it("reorders tabs to the target's place", () => {
    let s = fresh();
    for (let i = 0; i < 3; i++) s = W.addTab(s, ctx).layout;
    expect(W.reorderTabs(s, 0, 2).tabs.map((t) => t.id)).toEqual([1, 2, 0, 3]);
    expect(W.reorderTabs(s, 3, 1).tabs.map((t) => t.id)).toEqual([0, 3, 1, 2]);
    expect(W.reorderTabs(s, 3, 9)).toBe(s);
  });

  it("moves the zoom with the focus and ends it with a single pane", () => {
    let s = W.splitActivePane(W.splitActivePane(fresh(), ctx, "row").layout, ctx, "row").layout;
    s = W.toggleZoomActivePane(s);
    expect(W.zoomedPaneOf(s, s.activeTabId)).toBe(2);
    s = W.setActivePane(s, s.activeTabId, 0);
    expect(W.zoomedPaneOf(s, s.activeTabId)).toBe(0);
    s = W.closePane(s, ctx, s.activeTabId, 1).layout;
    s = W.closePane(s, ctx, s.activeTabId, 2).layout;
    expect(W.zoomedPaneOf(s, s.activeTabId)).toBeNull();
  });

  it("ends the zoom when the zoomed tab is split, so the new active pane shows", () => {
    let s = W.toggleZoomActivePane(W.splitActivePane(fresh(), ctx, "row").layout);
    expect(W.zoomedPaneOf(s, s.activeTabId)).toBe(1);
    s = W.splitActivePane(s, ctx, "col").layout;
    expect(W.activeTab(s).activePane).toBe(2);
    expect(W.zoomedPaneOf(s, s.activeTabId)).toBeNull();
  });

  // Tab 0 holds panes 0, 1, 2 with pane 2 active; tab 1 holds pane 3. Pane 1, not the active one, leaves.
  it.each([
    ["beside a pane of another tab", (s: W.WorkspaceLayout) => W.movePane(s, 1, 3, "left")],
    ["into another tab", (s: W.WorkspaceLayout) => W.movePaneToTabId(s, 1, 1)],
  ])("moving a pane %s leaves the source tab's first pane active", (_, move) => {
    let s = W.splitActivePane(W.splitActivePane(fresh(), ctx, "row").layout, ctx, "row").layout;
    s = W.addTab(s, ctx).layout;
    s = move(s);
    expect(leafIds(s.tabs[0].root)).toEqual([0, 2]);
    expect(s.tabs[0].activePane).toBe(0);
    expect(s.tabs[1].activePane).toBe(1);
    expect(s.activeTabId).toBe(1);
  });

  it("adds tabs with the given existing profile and trimmed folder", () => {
    const change = W.addTab(fresh(), ctx, "  /srv  ", "other");
    expect(change.created).toEqual([{ id: 1, profileId: "other", folder: "/srv" }]);
    expect(W.addTab(fresh(), ctx, "   ", "missing").created).toEqual([{ id: 1, profileId: "active", folder: "~/work" }]);
  });
});
