import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WorkRecord } from "../workspace/savedSession";
import { resumeCandidates, resumePane, stillToResume, type ResumeCandidate } from "./resumeWork";
import { fakePort, fakeTerminal } from "./testing/fakes";
import { nextWorkRecords, screenExcerpt, startedCommands } from "./workRecords";

const record = (command: string, extra: Partial<WorkRecord> = {}): WorkRecord => ({ command, screen: [], at: 0, ...extra });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("work records", () => {
  it("keep the screen's last 40 lines, without blank ones at the end, each cut to 400 characters", () => {
    const lines = [...Array.from({ length: 50 }, (_, i) => `line ${i}`), "x".repeat(500), "  ", ""];
    const excerpt = screenExcerpt(lines);
    expect(excerpt).toHaveLength(40);
    expect(excerpt[0]).toBe("line 11");
    expect(excerpt[39]).toBe("x".repeat(400));
  });

  it("are taken anew when the command or Claude Code session changes or after 30 s, and dropped with the program", () => {
    const panes = [
      { paneId: 1, ptyId: 10, screen: () => ["$ make watch"] },
      { paneId: 2, ptyId: 20, screen: () => [] },
      { paneId: 3, ptyId: null, screen: () => [] },
    ];
    const commands = new Map([[10, "make watch"], [20, "claude"]]);
    const first = nextWorkRecords(new Map(), panes, commands, (id) => (id === 20 ? "abc" : undefined), 1_000);
    expect([...first.entries()]).toEqual([
      [1, { command: "make watch", screen: ["$ make watch"], at: 1_000 }],
      [2, { command: "claude", screen: [], at: 1_000, sessionId: "abc" }],
    ]);
    expect(nextWorkRecords(first, panes, commands, (id) => (id === 20 ? "abc" : undefined), 20_000)).toBe(first);
    const refreshed = nextWorkRecords(first, panes, commands, (id) => (id === 20 ? "abc" : undefined), 31_000);
    expect(refreshed.get(1)?.at).toBe(31_000);
    const newSession = nextWorkRecords(first, panes, commands, (id) => (id === 20 ? "def" : undefined), 2_000);
    expect(newSession.get(2)?.sessionId).toBe("def");
    expect(newSession.get(1)).toBe(first.get(1));
    const ended = nextWorkRecords(first, panes, new Map([[20, "claude"]]), () => "abc", 2_000);
    expect([...ended.keys()]).toEqual([2]);
  });
});

describe("commands that start", () => {
  const panes = [1, 2, 3, 4].map((paneId) => ({ paneId, ptyId: paneId === 4 ? null : paneId * 10, screen: () => [] }));
  it.each([
    ["nothing on the first look, whatever already runs", null, new Map([[10, "claude -c"]]), []],
    ["a new command", new Map<number, string>(), new Map([[10, "claude -c"]]), [[1, "claude -c"]]],
    ["a changed one, not one that goes on", new Map([[10, "vim"], [20, "make"]]), new Map([[10, "claude -c"], [20, "make"]]), [[1, "claude -c"]]],
    ["none for a pane without a session", new Map<number, string>(), new Map([[40, "claude -c"]]), []],
  ])("%s", (_, before, now, started) => {
    expect(startedCommands(before, now, panes)).toEqual(started);
  });
});

describe("resume candidates", () => {
  it("offer the panes worth resuming with their resume commands and labels", () => {
    const panes = [
      { paneId: 1, tabLabel: "build", cwd: "/w/app" },
      { paneId: 2, tabLabel: "", cwd: "/w/app/" },
      { paneId: 3, tabLabel: "", cwd: "" },
      { paneId: 4, tabLabel: "logs", cwd: "/w" },
      { paneId: 5, tabLabel: "none", cwd: "/w" },
      { paneId: 6, tabLabel: "edited", cwd: "/w" },
    ];
    const work = new Map([
      [1, record("make watch")],
      [2, record("claude --resume abc --model x", { sessionId: "def" })],
      [3, record("codex")],
      [4, record("git log")],
      // Raw control characters never come from the native side (it writes them as $'\xHH').
      [6, record("make\x15touch PWNED")],
    ]);
    expect(resumeCandidates(panes, work).map(({ paneId, label, command }) => [paneId, label, command])).toEqual([
      [1, "build", "make watch"],
      [2, "app", "claude --model x --resume def"],
      [3, "zsh", "codex resume --last"],
    ]);
  });

  it("drop a pane whose session still runs its program, after waiting for the panes' sessions", async () => {
    const candidates = [1, 2, 3].map((paneId) => ({ paneId }) as ResumeCandidate);
    const ptyIds = new Map<number, number | null>([[1, 10], [2, null], [3, null]]);
    const port = fakePort(() => new Map([[10, "make watch"]]));
    const left = stillToResume(candidates, (id) => ptyIds.get(id) ?? null, port);
    await vi.advanceTimersByTimeAsync(1_000);
    ptyIds.set(2, 20); // pane 3 never gets one within 8 s and stays
    await vi.advanceTimersByTimeAsync(8_000);
    expect((await left).map((c) => c.paneId)).toEqual([2, 3]);
    expect(port.foregroundCommands).toHaveBeenCalledTimes(1);
  });
});

describe("resuming a pane", () => {
  const candidate: ResumeCandidate = {
    paneId: 1,
    label: "app",
    cwd: "/w",
    record: record("make watch", { screen: ["old \x1b]52;c;eA==\x07output"] }),
    command: "make watch",
  };

  it("waits for the prompt, shows the old screen faintly without its controls and types the command once it shows", async () => {
    const term = fakeTerminal(7, ["Loading…"], true);
    const done = resumePane(candidate, () => term.controller, fakePort());
    await vi.advanceTimersByTimeAsync(900);
    expect(term.typed).toEqual([]);
    term.lines.push("me@host:~$");
    await vi.advanceTimersByTimeAsync(5_000);
    await done;
    expect(term.echoed).toEqual(["\r\n\x1b[2mold ]52;c;eA==output\x1b[0m\r\n\x1b[2m[前回の画面（ここまで）]\x1b[0m\r\n"]);
    expect(term.typed).toEqual(["make watch\r"]);
  });

  it("types again while the screen does not change, at most three times", async () => {
    const term = fakeTerminal(7, ["$"]);
    const done = resumePane(candidate, () => term.controller, fakePort());
    await vi.advanceTimersByTimeAsync(10_000);
    await done;
    expect(term.typed).toEqual(["make watch\r", "make watch\r", "make watch\r"]);
  });

  it("does nothing where the session already runs a program, or the pane never becomes ready", async () => {
    const busy = fakeTerminal(7, ["$"]);
    const running = resumePane(candidate, () => busy.controller, fakePort(() => new Map([[7, "vim"]])));
    const never = resumePane(candidate, () => undefined, fakePort());
    await vi.advanceTimersByTimeAsync(25_000);
    await Promise.all([running, never]);
    expect(busy.typed).toEqual([]);
    expect(busy.echoed).toEqual([]);
  });
});
