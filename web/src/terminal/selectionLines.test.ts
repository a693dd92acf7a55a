import type { Terminal } from "@xterm/xterm";
import { describe, expect, it } from "vitest";
import { bufferRows, cellsOfRange, cellWidth, logicalLine, offsetAtColumn, usedWidth } from "./selectionLines";
import { sentenceRange, wordRange } from "./selectionRanges";
import { selectionOfRange } from "./selectionWords";
import { emulatorWith } from "./testing/smallEmulator";
import { WORD_SEPARATORS } from "./wordSeparators";

const URL_200 = `https://example.com/${"p".repeat(30)}`;

describe("logical lines", () => {
  it.each([
    ["a soft-wrapped line over three rows", `${"x".repeat(50)}`, 1, 0, 3],
    ["a line ending at the last column, then a row starting with a letter", `${"a".repeat(20)}\r\nbcd`, 1, 0, 2],
    ["a line ending at the last column, then a row starting with a blank", `${"a".repeat(20)}\r\n bcd`, 1, 1, 1],
    ["a line ending short of the last column", `${"a".repeat(19)}\r\nbcd`, 1, 1, 1],
    ["a wrapped line of 20 rows, asked at its 20th", "y".repeat(400), 19, 7, 13],
  ])("%s", async (_name, text, row, firstRow, rows) => {
    const term = await emulatorWith(text, 20);
    const line = logicalLine(bufferRows(term), row);
    expect({ firstRow: line.firstRow, rows: line.texts.length }).toEqual({ firstRow, rows });
    expect(line.joined).toBe(line.texts.join(""));
  });

  it("maps offsets and cells where the emulator draws emoji and CJK over two cells", async () => {
    const term = await emulatorWith("a日本😀b", 20);
    const row = bufferRows(term)(0)!;
    // "😀" is two UTF-16 units in one cell pair.
    expect(row.cells.map((c) => [c.col, c.length, c.width])).toEqual([
      [0, 1, 1], [1, 1, 2], [3, 1, 2], [5, 2, 2], [7, 1, 1], ...Array.from({ length: 12 }, (_, i) => [8 + i, 1, 1]),
    ]);
    expect(cellsOfRange(row, 1, 3)).toEqual({ first: 1, last: 3 });
    expect(cellsOfRange(row, 3, 5)).toEqual({ first: 5, last: 5 });
    expect(cellWidth(row, 1, 5)).toBe(6);
    expect(offsetAtColumn(row, 4)).toBe(3); // the second half of 日本's 本 counts as a click on 😀
    expect(usedWidth(row)).toBe(8);
  });
});

describe("word and sentence ranges", () => {
  it("has the 89 separators", () => {
    expect(Array.from(WORD_SEPARATORS)).toHaveLength(89);
    expect(new Set(WORD_SEPARATORS).size).toBe(89);
  });

  it.each([
    ["「設定」を開く", 1, "設定"],
    ["「設定」を開く", 0, "「"],
    ["path/to/file.txt, next", 3, "path/to/file.txt"],
    ["日本語、英語", 5, "英語"],
    ["", 0, ""],
    ["abc", 99, "abc"],
  ])("word in %s at %i is %s", (text, at, word) => {
    const range = wordRange(text, at);
    expect(text.slice(range.start, range.end)).toBe(word);
  });

  it.each([
    ["First one. Second one. Third", 14, "Second one."],
    ["Version 1.2 is out. Yes", 8, "Version 1.2 is out."],
    ["最初の文。次の文！最後", 6, "次の文！"],
    ["Ends here.", 9, "Ends here."],
  ])("sentence in %s at %i is %s", (text, at, sentence) => {
    const range = sentenceRange(text, at);
    expect(text.slice(range.start, range.end)).toBe(sentence);
  });
});

describe("selections over the emulator's cells", () => {
  /** What a double- (word) or triple-click (sentence) at a row and column would select. */
  async function select(text: string, cols: number, row: number, col: number, pick = wordRange) {
    const term = await emulatorWith(text, cols);
    const read = bufferRows(term);
    const line = logicalLine(read, row);
    const index = row - line.firstRow;
    const range = pick(line.joined, line.starts[index] + offsetAtColumn(read(row)!, col));
    const selection = selectionOfRange(read, line, range, term.cols);
    return cellsText(term, selection.col, selection.row, selection.length);
  }

  /** The text of `length` cells from a column and row on, as the emulator's selection reads them. */
  function cellsText(term: Terminal, col: number, row: number, length: number): string {
    let text = "";
    for (let y = row, x = col, left = length; left > 0; y++, x = 0) {
      const take = Math.min(term.cols - x, left);
      text += term.buffer.active.getLine(y)!.translateToString(false, x, x + take);
      left -= take;
    }
    return text;
  }

  it.each([
    ["「設定」", 20, 0, 2, "設定"],
    ["「設定」", 20, 0, 1, "設定"],
    ["「設定」", 20, 0, 0, "「"],
    ["😀😀 日本語 tail", 20, 0, 6, "日本語"],
    ["x 😀ab😀 y", 20, 0, 3, "😀ab😀"],
    // ⌚ is one cell in the width table and two in the emulator: the emulator's cells count.
    ["x a⌚b y", 20, 0, 2, "a⌚b"],
    [`see ${URL_200} now`, 20, 1, 5, URL_200],
    [`${"z".repeat(18)}日本語`, 20, 1, 1, `${"z".repeat(18)}日本語`],
  ])("double-click in %s", async (text, cols, row, col, expected) => {
    expect(await select(text, cols, row, col)).toBe(expected);
  });

  it("triple-click takes the sentence across rows, without its leading blank", async () => {
    expect(await select("One sentence here. The second 日本 sentence.", 20, 1, 8, sentenceRange)).toBe("The second 日本 sentence.");
  });
});
