// Holds the native terminal log writer against this page's: the same output batches, cut at many
// points (inside characters and escape sequences too), through both on the same clock. Every
// append must match: its moment, profile, day and text.
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LogWriter } from "./logWriter";

/** The native writer's replay tool (log_writer_replay of the C++ build); scripts/test names it. */
const replayTool = process.env.ORMAVEL_LOG_WRITER_REPLAY;
if (!replayTool) console.warn("Native log writer comparison skipped: ORMAVEL_LOG_WRITER_REPLAY does not name log_writer_replay.");
const testdata = join(__dirname, "../../../src/logs/testdata");
const RECORDINGS = ["ls-color", "gcc-color", "top", "vim", "wget-progress"];

type Step = { write: Uint8Array } | { wait: number } | { profile: string } | { stop: true };
type Append = { at: number; profile: string; day: string; text: string };

const encode = (text: string) => new TextEncoder().encode(text);
const bytes = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((part) => (typeof part === "string" ? [...encode(part)] : part)));

/** Output that a recording may lack: characters of one to four bytes, ill-formed bytes, a byte order
 * mark, strings without their end, private-marker and colon CSI forms, CR LF and lone CRs. */
const TRICKY = bytes(
  [0xef, 0xbb, 0xbf],
  "日本語のテキスト 😀👍🏽 é\r\n",
  [0x80, 0xc0, 0xaf, 0xed, 0xa0, 0x80, 0xf4, 0x90, 0x80, 0x80, 0xf5, 0xe0, 0x80, 0xe2, 0x82],
  "A\n\x1b[>4;1mx\x1b[1:2my\x1b[?2004h\x1b[2 q\r\n10%\r50%\r100%\r\n",
  "\x1b]0;タイトル\x07\x1b]7;file:///tmp\x1b\\\x1bP+q\x1b\\\x1bXsos\x1b\\\x1b^pm\x1b\\\x1b_apc\x1b\\",
  "\x1b(B\x1b)0\x1b(1\x1b)2\x1b(Z\x1b=\x1b>",
  [0xef, 0xbb, 0xbf],
  "\x07a\x08\tb\x00\x7f\x0e\x1b\x1b\\c\r\r\n\x1b]0;unended\x1b[31mred\x1bPq\x1b(Bx\n",
);

const recording = (name: string) => new Uint8Array(readFileSync(join(testdata, `${name}.typescript`)));

/** A small seeded generator, so a failure can be replayed. */
function random(seed: number): (below: number) => number {
  let state = seed >>> 0;
  return (below) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) % below);
  };
}

const WAITS = [0, 0, 0, 0, 7, 250, 1_200, 2_999, 3_000, 4_000];
const PROFILES = ["work", "", "家 profile", "work"];

/** The output cut into batches of 1 to maxBatch bytes, with waits and profile changes between them. */
function steps(output: Uint8Array, maxBatch: number, seed: number, waits = true): Step[] {
  const next = random(seed);
  const all: Step[] = [];
  for (let at = 0; at < output.length; ) {
    const size = 1 + next(maxBatch);
    all.push({ write: output.subarray(at, at + size) });
    at += size;
    if (waits) all.push({ wait: WAITS[next(WAITS.length)] });
    if (waits && next(50) === 0) all.push({ profile: PROFILES[next(PROFILES.length)] });
  }
  all.push({ stop: true });
  return all;
}

/** What the page's writer appends, fed as the page feeds it: a streaming decoder per pane. */
function pageAppends(start: number, script: Step[]): Append[] {
  vi.setSystemTime(start);
  let profile = "work";
  const appends: Append[] = [];
  const decoder = new TextDecoder();
  const writer = new LogWriter(
    () => profile,
    async (name, day, text) => void appends.push({ at: Date.now(), profile: name, day, text }),
    () => true,
  );
  for (const step of script) {
    if ("write" in step) writer.write(decoder.decode(step.write, { stream: true }));
    else if ("wait" in step) vi.advanceTimersByTime(step.wait);
    else if ("profile" in step) profile = step.profile;
    else writer.stop();
  }
  return appends;
}

const hex = (data: Uint8Array) => Array.from(data, (b) => b.toString(16).padStart(2, "0")).join("");

function nativeAppends(tool: string, start: number, script: Step[]): Append[] {
  const lines = [`start ${start}`, `profile ${hex(encode("work"))}`];
  for (const step of script) {
    if ("write" in step) lines.push(`write ${hex(step.write)}`);
    else if ("wait" in step) lines.push(`wait ${step.wait}`);
    else if ("profile" in step) lines.push(`profile ${hex(encode(step.profile))}`);
    else lines.push("stop");
  }
  const run = spawnSync(tool, [], { input: lines.join("\n") + "\n", encoding: "utf8", maxBuffer: 1 << 28 });
  if (run.error) throw run.error;
  expect(run.stderr).toBe("");
  expect(run.status).toBe(0);
  return run.stdout
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line) as Append);
}

/** Two megabytes fed byte by byte through both writers: slow on a loaded two-core machine, not wrong. */
const BIG_REPLAY_TIMEOUT_MS = 120_000;

// Local time, whatever the zone: the day changes during the longer runs.
const START = new Date(2026, 2, 7, 23, 59, 50).getTime();

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe.skipIf(!replayTool)("the native log writer (ORMAVEL_LOG_WRITER_REPLAY names its replay tool)", () => {
  const compare = (script: Step[]) => {
    const page = pageAppends(START, script);
    expect(page.length).toBeGreaterThan(0);
    expect(nativeAppends(replayTool!, START, script)).toEqual(page);
    return page;
  };

  describe.each([...RECORDINGS, "tricky"])("on %s output", (name) => {
    const output = name === "tricky" ? TRICKY : recording(name);
    it.each([
      ["single bytes", 1],
      ["batches of up to 16 bytes", 16],
      ["batches of up to 2 KiB", 2_048],
      ["one batch", output.length],
    ])("appends the same in %s", (_, maxBatch) => {
      compare(steps(output, maxBatch, name.length * 7_919 + maxBatch));
    });
  });

  // Single bytes bring the buffer to every length, so the flush must come at exactly 65,536.
  it.each([
    ["single bytes", 1],
    ["batches of up to 4 KiB", 4_096],
  ])("appends the same when 65,536 page characters fill the buffer, wide characters included, in %s", (_, maxBatch) => {
    const parts = [...RECORDINGS.map(recording), TRICKY];
    const wide = bytes("😀👍🏽日本".repeat(9_000) + "\n");
    const output = bytes(...Array.from({ length: 8 }, () => parts.flatMap((part) => [...part])), [...wide]);
    const page = compare(steps(output, maxBatch, 1, false));
    expect(page.filter((append) => append.text.length >= 65_536).length).toBeGreaterThan(1);
  }, BIG_REPLAY_TIMEOUT_MS);
});
