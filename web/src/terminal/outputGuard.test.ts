import { afterEach, describe, expect, it } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";
import { createEmulator, type Emulator } from "./emulator";
import { MARKS_PER_CELL } from "./combiningMarks";
import { OutputGuard } from "./outputGuard";

const ROWS = 24;
const COLS = 80;
const bytes = (text: string) => new TextEncoder().encode(text);
const latin1 = (data: Uint8Array) => String.fromCharCode(...data);

const emulators: Emulator[] = [];
afterEach(() => {
  for (const { term } of emulators.splice(0)) term.dispose();
});

function emulator(): Emulator {
  const made = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
  made.term.resize(COLS, ROWS);
  made.term.options.logLevel = "off"; // the swallowed codes below would each log a parse error
  emulators.push(made);
  return made;
}

/** What the screen shows: the rows in view and where the cursor stands. */
function screen({ term }: Emulator) {
  const buffer = term.buffer.active;
  const rows = Array.from({ length: term.rows }, (_, i) => buffer.getLine(buffer.viewportY + i)?.translateToString(true) ?? "");
  return { rows, cursor: [buffer.cursorX, buffer.cursorY] };
}

/** Writes through the guarded write, one write per part, and resolves once all is parsed. */
async function shown(parts: (string | Uint8Array)[]) {
  const pane = emulator();
  for (const part of parts) await new Promise<void>((resolve) => pane.write(part, resolve));
  return screen(pane);
}

/** Writes straight to xterm.js, past the guard. */
async function shownUnguarded(text: string) {
  const pane = emulator();
  await new Promise<void>((resolve) => pane.term.write(text, resolve));
  return screen(pane);
}

/** The guard's whole output for the parts, one filter call per part. */
function filtered(parts: Uint8Array[]): string {
  const guard = new OutputGuard({ rows: ROWS, cols: COLS });
  return parts.map((part) => latin1(guard.filter(part))).join("");
}

/** Every way to cut the input in two, and one byte at a time. */
function cuts(input: Uint8Array): Uint8Array[][] {
  const pairs = Array.from({ length: input.length + 1 }, (_, at) => [input.subarray(0, at), input.subarray(at)]);
  return [...pairs, Array.from(input, (_, i) => input.subarray(i, i + 1))];
}

// A screen with numbered lines, a cursor in its middle, and a mark after the sequence to see where it ends.
const BEFORE = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`).join("\r\n") + "\x1b[5;3H";
const AFTER = "X";
const HUGE = ["1000000", "10000000", "2147483647", "4294967301", "99999999999999999999"];
const SATURATED = 2147483647;

// Each sequence that xterm.js carries out once per count, and the same sequence with a count it
// handles quickly that is already past the screen: the huge counts must show that count's screen.
const LOOPING: [string, (count: string) => string, (saturated: number) => string][] = [
  ["scroll up (S)", (n) => `\x1b[${n}S`, () => `\x1b[${ROWS * 10}S`],
  ["scroll down (T)", (n) => `\x1b[${n}T`, () => `\x1b[${ROWS * 10}T`],
  ["insert lines (L)", (n) => `\x1b[${n}L`, () => `\x1b[${ROWS * 10}L`],
  ["delete lines (M)", (n) => `\x1b[${n}M`, () => `\x1b[${ROWS * 10}M`],
  ["insert lines in a scroll region", (n) => `\x1b[3;10r\x1b[4H\x1b[${n}L`, () => `\x1b[3;10r\x1b[4H\x1b[${ROWS * 10}L`],
  ["tab forward (I)", (n) => `\x1b[${n}I`, () => `\x1b[${COLS * 10}I`],
  ["tab back (Z)", (n) => `\x1b[${n}Z`, () => `\x1b[${COLS * 10}Z`],
  ["scroll up with more parameters", (n) => `\x1b[${n};7;${n}:3S`, () => `\x1b[${ROWS * 10};7;${SATURATED}:3S`],
  ["scroll up through the C1 CSI", (n) => `\u009b${n}S`, () => `\x1b[${ROWS * 10}S`],
  ["delete lines with a line feed among its digits", (n) => `\x1b[${n.slice(0, 1)}\n${n.slice(1)}M`, () => `\x1b[2\n40M`],
  // The repeat keeps the column the full count leaves the cursor in.
  ["repeat (b)", (n) => `A\x1b[${n}b`, (count) => `A\x1b[${2 * ROWS * COLS + (count % COLS)}b`],
  ["repeat a wide character", (n) => `日\x1b[${n}b`, (count) => `日\x1b[${2 * ROWS * COLS + (count % COLS)}b`],
];

describe("the output guard against counts xterm.js loops over", () => {
  it.each(LOOPING)("%s: huge counts show the screen a count past the screen shows", async (_, sequence, reference) => {
    for (const count of HUGE) {
      const saturated = Math.min(Number(count), SATURATED);
      const expected = await shownUnguarded(BEFORE + reference(saturated) + AFTER);
      expect(await shown([BEFORE + sequence(count) + AFTER]), count).toEqual(expected);
    }
  });

  it.each<[string, string, number]>([
    ["many parameters", `\x1b[${SATURATED}${";1".repeat(40)}S`, 0],
    ["more parameters than any program sends", `\x1b[${SATURATED}${";1".repeat(400)}S`, 0],
    ["a flood of leading zeros", `\x1b[${"0".repeat(5000)}${SATURATED}S`, 0],
    ["a flood of digits", `\x1b[${"9".repeat(100_000)}S`, 0],
    ["a flood of digits with line feeds among them", `\x1b[${"9\n".repeat(1000)}S`, 1000],
  ])("%s: cut to the screen, the same screen as the full count", async (_, sequence, lineFeeds) => {
    const expected = await shownUnguarded(BEFORE + "\n".repeat(lineFeeds) + `\x1b[${ROWS * 10}S` + AFTER);
    expect(await shown([BEFORE + sequence + AFTER])).toEqual(expected);
  });

  it.each<[string, string]>([
    ...LOOPING.map(([name, sequence]): [string, string] => [name, sequence(String(SATURATED))]),
    ["a count behind leading zeros", `\x1b[${"0".repeat(600)}1000000S`],
  ])("%s, cut anywhere (even between ESC and [), gives what it gives whole", (_, sequence) => {
    const input = bytes("ab" + sequence + "cd");
    const whole = filtered([input]);
    expect(whole).not.toBe(latin1(input));
    for (const parts of cuts(input)) expect(filtered(parts)).toBe(whole);
  });
});

describe("what the guard leaves alone", () => {
  it.each([
    ["colours", "\x1b[0m\x1b[01;34mdir\x1b[0m \x1b[38;5;208morange\x1b[48;2;10;20;30mbg\x1b[38:2::255:0:0mred\x1b[m"],
    ["cursor moves and erases", "\x1b[10;20H\x1b[2J\x1b[K\x1b[1000;1000H\x1b[3A\x1b[99999C\x1b[?25l\x1b[?1049h\x1b[?1049l"],
    ["titles and links (OSC) ended by BEL and by ST", "\x1b]0;my title\x07\x1b]2;other title\x1b\\\x1b]8;;file:///tmp/x\x07link\x1b]8;;\x07"],
    ["a DCS request", "\x1bP$qm\x1b\\\x1bP1$r0m\x1b\\"],
    ["UTF-8 text, with a 9B byte that is no CSI", "日本語 Û1000000S ٛ2147483647L ✓"],
    ["counts past the screen in sequences xterm.js bounds itself", "\x1b[2147483647@\x1b[2147483647P\x1b[2147483647X\x1b[2147483647 @\x1b[2147483647 A\x1b[2147483647'}\x1b[2147483647'~"],
    ["the looping finals with a prefix or an intermediate", "\x1b[?2147483647S\x1b[>2147483647T\x1b[2147483647 L\x1b[2147483647$M\x1b[2147483647?b"],
    ["counts within the screen", "A\x1b[24S\x1b[3T\x1b[5L\x1b[24M\x1b[80I\x1b[2Z\x1b[1920b"],
  ])("%s pass byte for byte, however they are cut", (_, text) => {
    const input = bytes(text);
    for (const parts of cuts(input)) expect(filtered(parts)).toBe(latin1(input));
  });

  it("hands the emulator the very bytes it was given when nothing changes", () => {
    const input = bytes("\x1b[01;32mok\x1b[0m\r\n");
    expect(new OutputGuard({ rows: ROWS, cols: COLS }).filter(input)).toBe(input);
  });

  it("reads the bounds at each sequence, so a resized screen clamps to its new size", () => {
    const size = { rows: 24, cols: 80 };
    const guard = new OutputGuard(size);
    expect(latin1(guard.filter(bytes("\x1b[1000000S")))).toBe("\x1b[24S");
    size.rows = 50;
    expect(latin1(guard.filter(bytes("\x1b[1000000S")))).toBe("\x1b[50S");
  });
});

/** The most code points any cell of the buffer (scrollback included) holds. */
function largestCell({ term }: Emulator): number {
  const buffer = term.buffer.active;
  let largest = 0;
  for (let y = 0; y < buffer.length; y++) {
    const line = buffer.getLine(y);
    for (let x = 0; line && x < term.cols; x++) largest = Math.max(largest, [...(line.getCell(x)?.getChars() ?? "")].length);
  }
  return largest;
}

/** Text and raw bytes, one after the other, as UTF-8. */
const joined = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((part) => (typeof part === "string" ? [...bytes(part)] : part)));

const ACUTE = "\u0301";
const MARK_RUN = 5000;
// A character, then a long run of marks, with what xterm.js lets pass between them without
// ending the join. Each must pile thousands of marks on one cell when written past the guard.
const PILES: [string, (marks: number) => Uint8Array][] = [
  ["accents on a letter", (n) => joined("e" + ACUTE.repeat(n))],
  ["accents on a wide character", (n) => joined("日" + ACUTE.repeat(n))],
  ["variation selectors past the BMP", (n) => joined("e" + "\u{E0100}".repeat(n))],
  ["zero-width joiners", (n) => joined("e" + "\u200d".repeat(n))],
  ["Hangul vowels after a leading consonant", (n) => joined("ᄀ" + "\u1160".repeat(n))],
  ["accents with DEL between them", (n) => joined("e" + (ACUTE + "\x7f").repeat(n))],
  ["accents with stray bytes between them", (n) => joined("e", ...Array.from({ length: n }, () => [...bytes(ACUTE), 0xff, 0x80]))],
  ["accents each behind an ESC that swallows a letter", (n) => joined("e" + (ACUTE + "\x1bé").repeat(n))],
  ["accents with a C1-ended APC string between them", (n) => joined("e" + (ACUTE + "\x1b_text\u009c").repeat(n))],
  ["accents with an ignored CSI holding letters between them", (n) => joined("e" + (ACUTE + "\x1b[1?éx").repeat(n))],
  ["accents with an ignored DCS string between them", (n) => joined("e" + (ACUTE + "\x1bP1?text\u009c").repeat(n))],
];

describe("the output guard against runs of combining marks", () => {
  it.each(PILES)("%s: at most a few marks stay on the cell, and what follows still prints", async (_, pile) => {
    const attack = pile(MARK_RUN);
    const unguarded = emulator();
    await new Promise<void>((resolve) => unguarded.term.write(attack, resolve));
    expect(largestCell(unguarded)).toBeGreaterThan(MARK_RUN / 2);

    const pane = emulator();
    for (const part of [attack, bytes("\r\nmarker")]) await new Promise<void>((resolve) => pane.write(part, resolve));
    expect(largestCell(pane)).toBeLessThanOrEqual(1 + MARKS_PER_CELL);
    expect(screen(pane).rows[1]).toBe("marker");
  });

  it.each(PILES)("%s, cut anywhere, gives what it gives whole", (_, pile) => {
    const input = joined("ab", [...pile(MARKS_PER_CELL + 8)], "cd");
    const whole = filtered([input]);
    expect(whole).not.toBe(latin1(input));
    for (const parts of cuts(input)) expect(filtered(parts)).toBe(whole);
  });

  it("keeps the first marks of a run, so the cell looks as it does with that many", async () => {
    const expected = await shownUnguarded("e" + ACUTE.repeat(MARKS_PER_CELL) + "X");
    expect(await shown(["e" + ACUTE.repeat(MARK_RUN) + "X"])).toEqual(expected);
  });

  it.each([
    ["decomposed Vietnamese", "Tiếng Việt có dấu".normalize("NFD")],
    ["Devanagari", "नमस्ते दुनिया"],
    ["decomposed Hangul", "한국어 텍스트".normalize("NFD")],
    ["emoji joined by ZWJ and a flag of tags", "👨‍👩‍👧‍👦 🏴󠁧󠁢󠁳󠁣󠁴󠁿"],
    ["as many marks as a cell keeps", "e" + ACUTE.repeat(MARKS_PER_CELL) + "x"],
    ["one mark on each of many letters", ("e" + ACUTE).repeat(200)],
    ["a run of marks in a title, which is never printed", "\x1b]0;e" + ACUTE.repeat(100) + "\x07ok"],
    ["marks behind a colour on each letter", ("\x1b[31me" + ACUTE.repeat(MARKS_PER_CELL) + "\x1b[0m").repeat(4)],
  ])("%s passes byte for byte, however it is cut", (_, text) => {
    const input = bytes(text);
    for (const parts of cuts(input)) expect(filtered(parts)).toBe(latin1(input));
  });
});
