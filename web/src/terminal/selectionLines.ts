// Rows of the emulator's buffer as text and cells: the logical line that a long line was wrapped
// into, and the mapping between offsets of a row's text and its cells. Widths come from the
// emulator's own cells, so selections and links match what it draws around emoji and CJK.
import type { Terminal } from "@xterm/xterm";

/** One drawn cell: its column, how many characters of the row's text it holds, and its width. */
export interface RowCell {
  col: number;
  length: number;
  width: number;
}

export interface Row {
  /** The row's text with trailing blanks removed. */
  text: string;
  /** The emulator's soft-wrap flag: this row continues the one above. */
  wrapped: boolean;
  /** The row is written up to its last column. */
  full: boolean;
  /** The cells that start a character (the second half of a wide character left out), left to right. */
  cells: RowCell[];
}

export type RowReader = (y: number) => Row | undefined;

export interface LogicalLine {
  firstRow: number;
  texts: string[];
  joined: string;
  /** Where each row's text starts in the joined text. */
  starts: number[];
}

/** Rows passed above the asked one, and rows taken in all. */
const ROWS_ABOVE = 12;
const MAX_ROWS = 13;

export function bufferRows(term: Terminal): RowReader {
  return (y) => {
    const buffer = term.buffer.active;
    const line = buffer.getLine(y);
    if (!line) return undefined;
    const untrimmed = line.translateToString(false);
    const cells: RowCell[] = [];
    const cell = buffer.getNullCell();
    for (let col = 0; col < line.length; col++) {
      line.getCell(col, cell);
      const width = cell.getWidth();
      if (width > 0) cells.push({ col, length: cell.getChars().length || 1, width });
    }
    return {
      text: line.translateToString(true),
      wrapped: line.isWrapped,
      full: untrimmed !== "" && !/\s$/.test(untrimmed),
      cells,
    };
  };
}

/** Row b goes on from row a: soft-wrapped, or a has no room left and b starts with text. */
export function continues(a: Row | undefined, b: Row | undefined): boolean {
  if (!a || !b) return false;
  if (b.wrapped) return true;
  return a.full && b.text !== "" && b.text[0] !== " ";
}

export function logicalLine(read: RowReader, row: number): LogicalLine {
  let first = row;
  while (first > 0 && row - first < ROWS_ABOVE && continues(read(first - 1), read(first))) first--;
  const texts: string[] = [];
  const starts: number[] = [];
  let offset = 0;
  let current = read(first);
  for (let y = first; current; y++) {
    texts.push(current.text);
    starts.push(offset);
    offset += current.text.length;
    if (y === first + MAX_ROWS - 1) break;
    const next = read(y + 1);
    if (!continues(current, next)) break;
    current = next;
  }
  return { firstRow: first, texts, joined: texts.join(""), starts };
}

export interface CellSpan {
  first: number;
  last: number;
}

/** The cells holding the characters from `from` up to, not including, `to` of the row's text. */
export function cellsOfRange(row: Row, from: number, to: number): CellSpan | undefined {
  let span: CellSpan | undefined;
  let offset = 0;
  for (const cell of row.cells) {
    if (offset >= to) break;
    const end = offset + cell.length;
    if (offset < to && end > from) span = { first: span?.first ?? cell.col, last: cell.col };
    offset = end;
  }
  return span;
}

/** The offset in the row's text of the first character at or after column `col`. */
export function offsetAtColumn(row: Row, col: number): number {
  let offset = 0;
  for (const cell of row.cells) {
    if (cell.col >= col) break;
    offset += cell.length;
  }
  return offset;
}

/** The cell holding the character at `offset`; the row's last cell when the text ends before it. */
export function cellAtOffset(row: Row, offset: number): RowCell | undefined {
  let covered = 0;
  for (const cell of row.cells) {
    covered += cell.length;
    if (covered > offset) return cell;
  }
  return row.cells[row.cells.length - 1];
}

/** The column after the span's last cell. */
export function spanEnd(row: Row, span: CellSpan): number {
  return span.last + row.cells.find((cell) => cell.col === span.last)!.width;
}

/** The cells a part of the row's text takes: what the emulator drew, not a table. */
export function cellWidth(row: Row, from: number, to: number): number {
  const span = cellsOfRange(row, from, to);
  return span ? spanEnd(row, span) - span.first : 0;
}

/** Whether a part of the row's text holds a character drawn over two cells. */
export function holdsWide(row: Row, from: number, to: number): boolean {
  const span = cellsOfRange(row, from, to);
  return !!span && row.cells.some((cell) => cell.col >= span.first && cell.col <= span.last && cell.width > 1);
}

/** The cell after the last one holding a non-blank character; 0 for a blank row. */
export function usedWidth(row: Row): number {
  const span = cellsOfRange(row, row.text.length - 1, row.text.length);
  return span ? spanEnd(row, span) : 0;
}
