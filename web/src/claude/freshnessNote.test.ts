import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshnessNote, noteTime } from "./freshnessNote";
import { fakePort, fakeTerminal } from "./testing/fakes";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const MIN = 60_000;
const claudeAt = new Date(2026, 2, 7, 9, 5).getTime();
const log = "/data/logs.noindex/Work/2026-03-07.log";

describe("the freshness note", () => {
  it.each([
    ["a log 15 minutes newer", claudeAt, claudeAt + 15 * MIN, "claude --resume abc", "claude --resume abc", true],
    ["a log 5 minutes newer", claudeAt, claudeAt + 5 * MIN, "claude --continue", "claude --continue", false],
    ["no transcript", null, claudeAt, "claude -c", "claude -c", true],
    ["no log", claudeAt, null, "claude -c", "claude -c", false],
    ["no continue flag", null, claudeAt, "claude", "claude", false],
    ["Claude Code gone, the shell back", null, claudeAt, "claude -c", undefined, false],
    ["another program now", null, claudeAt, "claude -c", "vim notes", false],
  ])("%s: typed %s", async (_name, claude, ormavel, command, runningLater, typed) => {
    const term = fakeTerminal(7);
    const port = fakePort(
      () => new Map(runningLater === undefined ? [] : [[7, runningLater]]),
      { claudeAt: claude, ormavelAt: ormavel, ormavelPath: ormavel === null ? null : log },
    );
    const done = freshnessNote(command, { logName: "Work", cwd: "/w", controller: () => term.controller }, port);
    await vi.advanceTimersByTimeAsync(11_900);
    expect(term.typed).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    await done;
    const time = noteTime(claude ?? ormavel ?? 0);
    expect(term.typed).toEqual(
      typed
        ? [
            `前回の続きから始めます。${time} 以降のこのターミナルの記録が ${log} にあります。` +
              "末尾 400 行を読んで、どこまで進んでいたかを把握してから、次の作業に移ってください。読んだ内容の要約は出さなくて構いません。\r",
          ]
        : [],
    );
  });

  it("asks with the resumed session id, and not at all without a log name", async () => {
    const port = fakePort();
    await freshnessNote("claude --model x -r abc", { logName: "Work", cwd: "/w", controller: () => undefined }, port);
    await freshnessNote("claude -c", { logName: "", cwd: "/w", controller: () => undefined }, port);
    expect(port.freshness.mock.calls).toEqual([["Work", "/w", "abc"]]);
  });

  it("shows the local time as month, day, hours and minutes", () => {
    expect(noteTime(claudeAt)).toBe("3月7日 09:05");
  });
});
