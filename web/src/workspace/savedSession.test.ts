import { beforeEach, describe, expect, it } from "vitest";
import { readPaneUuid, setPaneUuid } from "../terminal/paneIdentity";
import { leaf, split } from "./layoutTree";
import {
  SESSION_KEY,
  readSavedSession,
  rebuildSavedTabs,
  restoredLayout,
  snapshotTabs,
  storedTabs,
  type SnapshotSource,
} from "./savedSession";
import { SessionWriter } from "./useSessionWriter";
import type { ProfileContext, Tab } from "./workspaceLayout";

const ctx: ProfileContext = {
  activeProfileId: "plain",
  firstProfileId: "plain",
  profileExists: (id) => id === "plain" || id === "work",
  profileOfPane: () => undefined,
  startFolder: () => undefined,
};

const tabs: Tab[] = [
  { id: 3, title: "a", root: split("row", 0.3, leaf(40), split("col", 0.6, leaf(41), leaf(42))), activePane: 42 },
  { id: 7, title: "b", root: leaf(43), activePane: 43 },
];

const claudeWork = { command: "claude", screen: ["> hi"], at: 5, sessionId: "s-1" };

function source(labels = ["src", "logs"], work = new Map([[42, claudeWork]])): SnapshotSource {
  const profiles = new Map([
    [40, "work"],
    [41, "gone"],
    [42, "plain"],
    [43, "work"],
  ]);
  return {
    tabs,
    label: (_tab, index) => labels[index],
    nameOf: (tab) => (tab.id === 3 ? "mine" : undefined),
    profileOf: (id) => profiles.get(id)!,
    cwds: new Map([
      [40, "/srv/a"],
      [43, "/srv/b"],
    ]),
    work,
  };
}

beforeEach(() => localStorage.clear());

describe("the saved session", () => {
  it("rebuilds the saved tabs with new pane ids that keep their profile, folder and session UUID", () => {
    setPaneUuid(40, "UUID-40");
    setPaneUuid(42, "UUID-42");
    const saved = snapshotTabs(source(), true);
    expect(saved[0]).toEqual({
      title: "src",
      name: "mine",
      root: tabs[0].root,
      activePane: 42,
      profiles: { "40": "work", "41": "gone", "42": "plain" },
      cwds: { "40": "/srv/a" },
      work: { "42": claudeWork },
      termSessionIds: { "40": "UUID-40", "42": "UUID-42" },
    });
    expect(snapshotTabs(source(), false)[0]).not.toHaveProperty("termSessionIds");
    expect(snapshotTabs(source(), false)[0]).not.toHaveProperty("work");
    expect(snapshotTabs(source(), false)[0]).not.toHaveProperty("name");
    expect(saved[1]).not.toHaveProperty("work");
    localStorage.setItem(SESSION_KEY, JSON.stringify(saved));

    const { layout, created } = rebuildSavedTabs(readSavedSession(), ctx);
    expect(layout.tabs).toEqual([
      { id: 0, title: "src", name: "mine", root: split("row", 0.3, leaf(0), split("col", 0.6, leaf(1), leaf(2))), activePane: 2 },
      { id: 1, title: "logs", root: leaf(3), activePane: 3 },
    ]);
    const names = [7, "  ", " kept "].map((name) => rebuildSavedTabs(storedTabs([{ root: leaf(1), name }]), ctx).layout.tabs[0].name);
    expect(names).toEqual([undefined, undefined, "kept"]);
    expect([layout.activeTabId, layout.nextTabId, layout.nextPaneId]).toEqual([0, 2, 4]);
    expect(created).toEqual([
      { id: 0, profileId: "work", folder: "/srv/a" },
      { id: 1, profileId: "plain" }, // its profile no longer exists
      { id: 2, profileId: "plain" },
      { id: 3, profileId: "work", folder: "/srv/b" },
    ]);
    expect([0, 1, 2].map(readPaneUuid)).toEqual(["UUID-40", undefined, "UUID-42"]);
  });

  it("marks the shown tab in the saved session, not in arrangements", () => {
    const secondShown = { ...source(), activeTabId: tabs[1].id };
    expect(snapshotTabs(secondShown, true).map((tab) => tab.active)).toEqual([undefined, true]);
    expect(snapshotTabs(secondShown, false).map((tab) => tab.active)).toEqual([undefined, undefined]);
  });

  it.each([
    ["the second tab marked shown", [{}, { active: true }, {}], 1],
    ["no tab marked", [{}, {}], 0],
    ["a mark that is not true", [{ active: "yes" }, { active: 1 }], 0],
  ])("shows again the tab that was shown: %s", (_, marks, shown) => {
    const saved = marks.map((mark, i) => ({ root: leaf(i + 1), ...mark }));
    expect(rebuildSavedTabs(storedTabs(saved), ctx).layout.activeTabId).toBe(shown);
  });

  it("rebuilds work records with a command, their odd fields defaulted", () => {
    const root = split("row", 0.5, split("row", 0.5, leaf(1), leaf(2)), split("row", 0.5, leaf(3), leaf(4)));
    const work = {
      "1": { command: "", screen: ["x"], at: 1 },
      "2": { command: "vim notes.md", screen: "not a list", at: "noon", sessionId: "" },
      "3": { command: "claude", screen: ["a", 7, "b"], at: 99, sessionId: "abc" },
      "4": "not a record",
    };
    const { work: rebuilt } = rebuildSavedTabs(storedTabs([{ root, activePane: 1, work }]), ctx);
    expect([...rebuilt]).toEqual([
      [1, { command: "vim notes.md", screen: [], at: 0 }],
      [2, { command: "claude", screen: ["a", "b"], at: 99, sessionId: "abc" }],
    ]);
  });

  it.each([
    ["a ratio past the range", 1.7, 0.9],
    ["a ratio below it", -3, 0.1],
    ["a ratio that is no number", "wide", 0.5],
  ])("rebuilds %s within what a resize allows", (_name, ratio, expected) => {
    const [tab] = rebuildSavedTabs(storedTabs([{ root: { type: "split", dir: "col", ratio, a: leaf(1), b: leaf(2) } }]), ctx).layout.tabs;
    expect(tab.root).toEqual(split("col", expected, leaf(0), leaf(1)));
  });

  it("refuses a tree deeper than any window shows", () => {
    let root: unknown = leaf(0);
    for (let i = 1; i < 200; i++) root = { type: "split", dir: "row", ratio: 0.5, a: leaf(i), b: root };
    expect(storedTabs([{ root }, { root: leaf(1) }])).toEqual([{ root: leaf(1) }]);
  });

  it("restores saved tabs in place of every tab, with the window's counters and no way back", () => {
    const current = rebuildSavedTabs(storedTabs([{ root: leaf(1) }, { root: leaf(2) }]), ctx).layout;
    const withUndo = { ...current, undo: [{ tabs: current.tabs, activeTabId: 0 }], zoom: new Map([[0, 0]]) };
    const saved = storedTabs([{ title: "w", root: split("row", 0.4, leaf(7), leaf(8)), activePane: 8, work: { "8": { command: "top" } } }]);
    const { layout, created } = restoredLayout(withUndo, saved, ctx);
    expect(layout.tabs).toEqual([{ id: 2, title: "w", root: split("row", 0.4, leaf(2), leaf(3)), activePane: 3 }]);
    expect([layout.activeTabId, layout.nextTabId, layout.nextPaneId, layout.undo.length, layout.zoom.size]).toEqual([2, 3, 4, 0, 0]);
    expect(created.map((pane) => pane.id)).toEqual([2, 3]);
    expect(restoredLayout(withUndo, [], ctx).layout).toBe(withUndo);
  });

  it("skips stored tabs it cannot rebuild and takes the first pane when the active one is not in the tree", () => {
    localStorage.setItem(
      SESSION_KEY,
      JSON.stringify([
        { root: { type: "split", dir: "diagonal", ratio: 0.5, a: leaf(1), b: leaf(2) } },
        "not a tab",
        { root: leaf(9), activePane: 5 },
      ]),
    );
    const { layout } = rebuildSavedTabs(readSavedSession(), ctx);
    expect(layout.tabs).toEqual([{ id: 0, title: "zsh", root: leaf(0), activePane: 0 }]);
    localStorage.setItem(SESSION_KEY, "{}");
    expect(readSavedSession()).toEqual([]);
  });

  it("is written when layout, profiles, folders or sessions change, and for a label alone within a minute", () => {
    let labels = ["src", "logs"];
    const writer = new SessionWriter(() => snapshotTabs(source(labels), true));
    const stored = () => JSON.parse(localStorage.getItem(SESSION_KEY) ?? "null");
    writer.flushSession(false, 1_000);
    expect(stored()[0].title).toBe("src");

    localStorage.removeItem(SESSION_KEY);
    writer.flushSession(false, 2_000);
    expect(stored()).toBeNull(); // nothing changed

    labels = ["renamed", "logs"];
    writer.flushSession(false, 3_000);
    expect(stored()).toBeNull();
    writer.flushSession(false, 61_000);
    expect(stored()[0].title).toBe("renamed");

    localStorage.removeItem(SESSION_KEY);
    setPaneUuid(43, "UUID-43");
    writer.flushSession(false, 62_000);
    expect(stored()[1].termSessionIds).toEqual({ "43": "UUID-43" });

    localStorage.removeItem(SESSION_KEY);
    writer.flushSession(true, 63_000);
    expect(stored()).not.toBeNull();
  });
});
