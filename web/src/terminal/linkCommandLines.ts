// "! " command lines, as agent tools show shell commands, gathered over the rows they were folded into.
import { cellWidth, holdsWide, usedWidth, type RowReader } from "./selectionLines";

export interface RowPart {
  row: number;
  from: number;
  to: number;
}

export interface CommandLine {
  /** The command with its "! ". */
  command: string;
  parts: RowPart[];
}

/** Rows looked at below a command's first row, and above the asked row. */
const MAX_ROWS = 24;
const COMMAND_START = /^\s*(?:[⏺●•・*>│⎿-]\s+)?(?=! [^\s[])/;

/** The prefix length (characters before "!") when the row starts a command line. */
function commandPrefix(text: string): number | undefined {
  return COMMAND_START.exec(text)?.[0].length;
}

export function collectCommandLine(read: RowReader, start: number, cols: number): CommandLine | undefined {
  const first = read(start);
  const p = first && commandPrefix(first.text);
  if (!first || p === undefined) return undefined;
  let text = first.text.slice(p);
  const parts: RowPart[] = [{ row: start, from: p, to: first.text.length }];
  let previous = first;
  for (let y = start + 1; y <= start + MAX_ROWS; y++) {
    const row = read(y);
    if (!row || row.text === "") break;
    const take = (from: number, separator: string) => {
      text += separator + row.text.slice(from);
      parts.push({ row: y, from, to: row.text.length });
      previous = row;
    };
    if (row.wrapped) {
      take(0, "");
      continue;
    }
    if (row.text.length <= p || row.text.slice(0, p).trim() !== "") break;
    const rest = row.text.slice(p);
    const previousWidth = usedWidth(previous);
    const full = previousWidth >= cols;
    if (rest[0] === " ") {
      if (!full || rest.length < 2 || rest[1] === " ") break;
      take(p + 1, " ");
    } else if (full) {
      take(p, "");
    } else {
      const word = rest.split(" ")[0];
      const from = p;
      const to = p + word.length;
      // A first word that would have fitted on the row above starts a line of its own.
      if (previousWidth + 1 + cellWidth(row, from, to) <= cols - 2 || holdsWide(row, from, to)) break;
      take(p, " ");
    }
  }
  return { command: text.trimEnd(), parts };
}

/** The command line that a row belongs to, looking up to 24 rows above it. */
export function commandLineAt(read: RowReader, row: number, cols: number): CommandLine | undefined {
  for (let y = row; y >= 0 && row - y <= MAX_ROWS; y--) {
    const current = read(y);
    if (!current) return undefined;
    if (commandPrefix(current.text) === undefined) {
      if (current.text === "") return undefined;
      continue;
    }
    const line = collectCommandLine(read, y, cols);
    return line?.parts.some((part) => part.row === row) ? line : undefined;
  }
  return undefined;
}
