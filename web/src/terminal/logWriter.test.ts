import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { LogWriter, logFailureNotice, resetLogFailureNoticeForTest } from "./logWriter";

type Append = [profile: string, day: string, text: string];

function setUp(profile = () => "work") {
  const appends: Append[] = [];
  const writer = new LogWriter(profile, async (...call: Append) => void appends.push(call), () => true);
  return { writer, appends };
}

/** A writer whose every append is refused with message; what the user was told is in told. */
function refusing(message: unknown, told: string[], canTell = true) {
  const sent: string[] = [];
  const writer = new LogWriter(
    () => "work",
    async (_profile, _day, text) => {
      sent.push(text);
      throw message;
    },
    (text) => {
      if (canTell) told.push(text);
      return canTell;
    },
  );
  return { writer, sent };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 7, 9, 5, 7)); // local time, whatever the zone
  resetLogFailureNoticeForTest();
});
afterEach(() => vi.useRealTimers());

describe("the terminal log writer", () => {
  it.each<[string, string[], string]>([
    ["lines ended by CR LF or LF, each stamped", ["a\r\nb\n", "c"], "[09:05:07] a\n[09:05:07] b\n[09:05:07] c"],
    ["a line continued across batches keeps one stamp", ["ab", "cd\n"], "[09:05:07] abcd\n"],
    ["a redrawn progress line keeps its carriage returns", ["10%\r50%\r100%\r\n"], "[09:05:07] 10%\r50%\r100%\n"],
    ["colours, cursor moves, private modes and cursor styles go", ["\x1b[1;31mred\x1b[0m \x1b[12;4H\x1b[?2004h\x1b[2 qx\n"], "[09:05:07] red x\n"],
    ["private-marker and colon forms go", ["\x1b[>4;2m\x1b[>c\x1b[=1u\x1b[<u\x1b[38:2:1:2:3mx\n"], "[09:05:07] x\n"],
    ["titles and folder reports go, ended by BEL or ST", ["\x1b]0;title\x07\x1b]7;file:///tmp\x1b\\$ ls\n"], "[09:05:07] $ ls\n"],
    ["charset, keypad, DCS and APC strings go", ["\x1b(B\x1b)0\x1b=\x1b>\x1bPq#0;2\x1b\\\x1b_app\x1b\\ok\n"], "[09:05:07] ok\n"],
    ["controls go, tabs stay", ["\x07a\x08\tb\x00\x7f\x0e\n"], "[09:05:07] a\tb\n"],
    ["a sequence split between batches leaves its printable tail", ["\x1b[3", "1mred\n"], "[09:05:07] [31mred\n"],
  ])("%s", (_, batches, logged) => {
    const { writer, appends } = setUp();
    for (const batch of batches) writer.write(batch);
    writer.stop();
    expect(appends).toEqual([["work", "2026-03-07", logged]]);
  });

  it("sends once, three seconds after the first unsent write, with the time of each line's first text", async () => {
    const { writer, appends } = setUp();
    writer.write("a\r\nb");
    await vi.advanceTimersByTimeAsync(1_000);
    writer.write("c\n");
    await vi.advanceTimersByTimeAsync(1_999);
    expect(appends).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(appends).toEqual([["work", "2026-03-07", "[09:05:07] a\n[09:05:07] bc\n"]]);

    writer.write("d\n"); // a new batch starts a new wait
    await vi.advanceTimersByTimeAsync(3_000);
    expect(appends.map(([, , text]) => text)).toEqual(["[09:05:07] a\n[09:05:07] bc\n", "[09:05:10] d\n"]);
  });

  it("sends at once when 65,536 characters wait, and starts no timer", () => {
    const { writer, appends } = setUp();
    writer.write("x".repeat(65_536 - 11 - 1));
    expect(appends).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(1);
    writer.write("y");
    expect(appends).toHaveLength(1);
    expect(appends[0][2]).toHaveLength(65_536);
    expect(vi.getTimerCount()).toBe(0);

    writer.write("z".repeat(70_000));
    expect(appends).toHaveLength(2);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("keeps nothing and starts no timer for output that is only escape sequences", () => {
    const { writer, appends } = setUp();
    writer.write("\x1b[32m\x1b[2J\x1b[H");
    expect(vi.getTimerCount()).toBe(0);
    writer.stop();
    expect(appends).toEqual([]);
  });

  it("names the file by the profile and the day at the moment of sending", async () => {
    let profile = "work";
    const { writer, appends } = setUp(() => profile);
    vi.setSystemTime(new Date(2026, 2, 7, 23, 59, 58));
    writer.write("late\n");
    profile = "";
    await vi.advanceTimersByTimeAsync(3_000);
    expect(appends).toEqual([["", "2026-03-08", "[23:59:58] late\n"]]);
  });

  it("loses a batch that the store refuses and goes on, telling the user once per window run", async () => {
    const told: string[] = [];
    const { writer, sent } = refusing("ログを書けません: No space left on device", told);
    writer.write("one\n");
    await vi.advanceTimersByTimeAsync(3_000);
    writer.write("two\n");
    writer.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(["[09:05:07] one\n", "[09:05:10] two\n"]);
    expect(told).toEqual(["ログを書けません: No space left on device"]);

    // Another pane of the same window fails too: nothing more is said.
    const other = refusing(new Error("ログを開けません: Permission denied"), told);
    other.writer.write("three\n");
    other.writer.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(told).toHaveLength(1);
  });

  it("tells a later pane when the failing pane could no longer show the notice", async () => {
    const told: string[] = [];
    const gone = refusing("ログを書けません: disk full", told, false);
    gone.writer.write("one\n");
    gone.writer.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(told).toEqual([]);

    const open = refusing(new Error("ログを開けません: Permission denied"), told);
    open.writer.write("two\n");
    open.writer.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(told).toEqual(["ログを開けません: Permission denied"]);
  });

  it("shows the notice as one faint line in the page's language", async () => {
    expect(logFailureNotice("ログを書けません: disk full")).toBe(
      "\r\n\x1b[2m[ログを書けませんでした: ログを書けません: disk full]\x1b[0m\r\n",
    );
    await applyLanguage("en");
    expect(logFailureNotice("ログを書けません: disk full")).toBe(
      "\r\n\x1b[2m[Could not write the log: ログを書けません: disk full]\x1b[0m\r\n",
    );
    resetLanguageForTest();
  });
});
