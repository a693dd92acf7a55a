import { describe, expect, it } from "vitest";
import type { ClaudeMessage, ClaudeSession } from "./claudeCommands";
import { buildNodeMap, linkBadges, paneLink, panelRows } from "./sessionLinks";
import { timeSince } from "./timeSince";

const compare = (a: string, b: string) => a.localeCompare(b);
const session = (name: string, ptyId: number | null = null): ClaudeSession => ({
  pid: 1, sessionId: `id-${name}`, name, cwd: "/w", status: "idle", startedAt: 0, ptyId,
});
const message = (from: string, to: string, at: number): ClaudeMessage => ({ from, to, at, summary: `${from}→${to}` });

describe("the session tree", () => {
  it.each([
    ["A→B then B→A: the first message wins", ["A", "B"], [message("A", "B", 1), message("B", "A", 2)], { B: "A" }],
    ["a loop of three closes nowhere", ["A", "B", "C"], [message("A", "B", 1), message("B", "C", 2), message("C", "A", 3)], { B: "A", C: "B" }],
    ["messages are taken oldest first", ["A", "B", "C"], [message("C", "B", 5), message("A", "B", 1)], { B: "A" }],
    ["a parent that ended leaves a root", ["B"], [message("Gone", "B", 1)], {}],
    ["a session's message to itself makes no parent", ["A"], [message("A", "A", 1)], {}],
  ])("%s", (_name, names, messages, parents) => {
    const nodes = buildNodeMap({ sessions: names.map((n) => session(n)), messages }, compare);
    expect([...nodes.keys()].sort()).toEqual([...names].sort());
    expect(Object.fromEntries([...nodes.values()].flatMap((n) => (n.parent ? [[n.name, n.parent]] : [])))).toEqual(parents);
  });

  it("lists the talking sessions as a tree, newest root first, and those alone apart", () => {
    const nodes = buildNodeMap(
      {
        sessions: ["lead", "worker2", "worker1", "solo", "other"].map((n) => session(n)),
        messages: [message("lead", "worker2", 10), message("lead", "worker1", 10), message("other", "lead", 5), message("x", "other", 50)],
      },
      compare,
    );
    const { talking, alone } = panelRows(nodes, compare);
    expect(talking.map((r) => [r.node.name, r.depth])).toEqual([
      ["other", 0],
      ["lead", 1],
      ["worker1", 2],
      ["worker2", 2],
    ]);
    expect(alone.map((r) => [r.node.name, r.depth])).toEqual([["solo", 0]]);
    expect(linkBadges(nodes, "lead")).toEqual({ parent: "other", children: 2 });
    expect(linkBadges(nodes, "nobody")).toEqual({ parent: "", children: 0 });
  });

  it.each([
    ["a pane running an instructed session", 7, { sessionName: "lead", linkParent: "other", linkChildren: 2 }],
    ["a pane running a session alone", 8, { sessionName: "solo", linkParent: "", linkChildren: 0 }],
    ["a pane whose shell runs no session", 9, { sessionName: "", linkParent: "", linkChildren: 0 }],
    ["a pane without a terminal session yet", null, { sessionName: "", linkParent: "", linkChildren: 0 }],
  ])("links %s to its frame and switcher entry", (_, ptyId, expected) => {
    const sessions = [session("lead", 7), session("solo", 8), session("other"), session("w1"), session("w2")];
    const nodes = buildNodeMap(
      { sessions, messages: [message("other", "lead", 1), message("lead", "w1", 2), message("lead", "w2", 3)] },
      compare,
    );
    const byPty = new Map(sessions.flatMap((s) => (s.ptyId === null ? [] : [[s.ptyId, s] as const])));
    expect(paneLink(byPty, nodes, ptyId)).toEqual(expected);
  });

  it.each([
    [59_000, "just now"],
    [90_000, "2m ago"],
    [59 * 60_000, "59m ago"],
    [90 * 60_000, "2h ago"],
    [36 * 3_600_000, "2d ago"],
    [-5_000, "just now"],
  ])("%d ms ago reads %s", async (ago, text) => {
    const { applyLanguage } = await import("../i18n/language");
    await applyLanguage("en");
    expect(timeSince(1_000_000_000, 1_000_000_000 + ago)).toBe(text);
  });
});
