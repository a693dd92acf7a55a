// A foreground command line as the native side gives it: arguments joined by blanks, each one
// that needs it quoted for the shell ('…', or $'…' for control characters). Split back into
// words, every word keeps its text as typed.

export interface Word {
  /** The word as it stands in the line, quotes included. */
  raw: string;
  /** What the shell makes of it. */
  value: string;
}

const BLANK = /[ \t\n]/;
/** Characters a backslash escapes inside double quotes. */
const ESCAPED_IN_DOUBLE = new Set(['"', "\\", "$", "`", "\n"]);

/** A $'…' word (\xHH, \' and \\ escaped) from just after its opening quote: its value and where it ends. */
function ansiQuoted(line: string, from: number): { value: string; end: number } {
  let value = "";
  let i = from;
  while (i < line.length && line[i] !== "'") {
    if (line[i] !== "\\" || i + 1 >= line.length) {
      value += line[i++];
      continue;
    }
    const next = line[i + 1];
    const hex = next === "x" ? /^[0-9a-fA-F]{1,2}/.exec(line.slice(i + 2, i + 4)) : null;
    if (hex) {
      value += String.fromCharCode(parseInt(hex[0], 16));
      i += 2 + hex[0].length;
    } else {
      value += next;
      i += 2;
    }
  }
  return { value, end: i + 1 };
}

export function splitWords(line: string): Word[] {
  const words: Word[] = [];
  let i = 0;
  while (i < line.length) {
    if (BLANK.test(line[i])) {
      i++;
      continue;
    }
    const start = i;
    let value = "";
    while (i < line.length && !BLANK.test(line[i])) {
      const c = line[i];
      if (c === "$" && line[i + 1] === "'") {
        const quoted = ansiQuoted(line, i + 2);
        value += quoted.value;
        i = quoted.end;
      } else if (c === "'") {
        const end = line.indexOf("'", i + 1);
        const stop = end < 0 ? line.length : end;
        value += line.slice(i + 1, stop);
        i = stop + 1;
      } else if (c === '"') {
        i++;
        while (i < line.length && line[i] !== '"') {
          if (line[i] === "\\" && i + 1 < line.length && ESCAPED_IN_DOUBLE.has(line[i + 1])) i++;
          value += line[i++];
        }
        i++;
      } else if (c === "\\" && i + 1 < line.length) {
        value += line[i + 1];
        i += 2;
      } else {
        value += c;
        i++;
      }
    }
    i = Math.min(i, line.length);
    words.push({ raw: line.slice(start, i), value });
  }
  return words;
}

/** The first word's value after its last "/"; "" for an empty line. */
export function programOf(words: readonly Word[]): string {
  const first = words[0]?.value ?? "";
  return first.slice(first.lastIndexOf("/") + 1);
}

export const programName = (command: string) => programOf(splitWords(command));
