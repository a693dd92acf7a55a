// Double-click selects a word, triple-click a sentence, across the rows of one wrapped line and with
// separators that know Japanese punctuation.
import type { Terminal } from "@xterm/xterm";
import { bufferRows, cellAtOffset, cellsOfRange, logicalLine, offsetAtColumn, spanEnd, type LogicalLine, type RowReader } from "./selectionLines";
import { sentenceRange, wordRange, type TextRange } from "./selectionRanges";

/** The row of the logical line that holds the character at `offset` of the joined text. */
function rowHolding(line: LogicalLine, offset: number): number {
  let index = 0;
  while (index + 1 < line.starts.length && line.starts[index + 1] <= offset) index++;
  return index;
}

/** Where the selection of a range starts (column, buffer row) and how many cells it takes. */
export function selectionOfRange(read: RowReader, line: LogicalLine, range: TextRange, cols: number) {
  const first = rowHolding(line, range.start);
  const last = rowHolding(line, range.end - 1);
  const firstRow = read(line.firstRow + first)!;
  const lastRow = read(line.firstRow + last)!;
  const startCol = cellAtOffset(firstRow, range.start - line.starts[first])?.col ?? 0;
  const lastOffset = range.end - 1 - line.starts[last];
  const span = cellsOfRange(lastRow, lastOffset, lastOffset + 1);
  const endCol = span ? spanEnd(lastRow, span) : startCol + 1;
  return { col: startCol, row: line.firstRow + first, length: (last - first) * cols + endCol - startCol };
}

/** The buffer cell under the pointer, from the box of the element that draws the rows. */
function cellUnder(term: Terminal, screen: Element, event: MouseEvent): { col: number; row: number } | undefined {
  const box = screen.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return undefined;
  const col = Math.floor((event.clientX - box.left) / (box.width / term.cols));
  const row = Math.floor((event.clientY - box.top) / (box.height / term.rows));
  if (col < 0 || col >= term.cols || row < 0 || row >= term.rows) return undefined;
  return { col, row: term.buffer.active.viewportY + row };
}

export function installWordSelection(term: Terminal, element: HTMLElement): () => void {
  const read = bufferRows(term);
  const press = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail < 2) return;
    const cell = cellUnder(term, element.querySelector(".xterm-screen") ?? element, event);
    if (!cell) return;
    const line = logicalLine(read, cell.row);
    const index = cell.row - line.firstRow;
    const row = read(cell.row);
    if (!row || index >= line.starts.length) return;
    const at = line.starts[index] + offsetAtColumn(row, cell.col);
    const range = event.detail === 2 ? wordRange(line.joined, at) : sentenceRange(line.joined, at);
    if (range.end <= range.start) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const selection = selectionOfRange(read, line, range, term.cols);
    term.select(selection.col, selection.row, selection.length);
  };
  element.addEventListener("mousedown", press, true);
  return () => element.removeEventListener("mousedown", press, true);
}
