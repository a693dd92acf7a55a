// Reads the page's sources for its texts. Every page text is an L("日本語", "English") pair (or
// Lf), or a ["日本語", "English"] pair in a table that reaches the page through Lpair; the English
// text is the translation tables' key. Plain JavaScript so the build and a shell can use it too.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

export const SRC_DIR = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const TABLES_DIR = join(SRC_DIR, "i18n", "tables");

// The language layer itself defines L, Lf and Lpair; the check's own code and data are no page.
const SKIPPED_DIRS = new Set(["tables", "glossaries", "check"]);
const LAYER_FILE = join("i18n", "language.ts");

const LITERAL = String.raw`"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'`;
const CALL_START = /(?<![\w$])Lf?\(/g;
const LITERAL_CALL = new RegExp(String.raw`^Lf?\(\s*(${LITERAL})\s*,\s*(${LITERAL})\s*[,)]`);
// A signature such as `L(ja: string, en: string): string` declares, it does not call.
const DECLARATION = /^Lf?\(\s*[\w$]+\??\s*:/;
// L(...pair) passes one pair of a table, as Lpair does; the pair itself is read where it is written.
const PAIR_SPREAD = /^Lf?\(\s*\.\.\./;
const JAPANESE = String.raw`[\u3040-\u30ff\u4e00-\u9fff\uff00-\uffef]`;
// Inside an array: a Japanese text, then its English text (which holds no Japanese). Lists of
// search words are not pairs: there several strings follow one another, or a lone lower-case
// word follows the Japanese one.
const JAPANESE_LITERAL = String.raw`"(?:[^"\\\n]|\\.)*${JAPANESE}(?:[^"\\\n]|\\.)*"`;
const ENGLISH_LITERAL = String.raw`"(?:[^"\\\n\u3040-\u30ff\u4e00-\u9fff\uff00-\uffef]|\\.)*"`;
const PAIR_LITERAL = new RegExp(
  String.raw`(?<!${JAPANESE_LITERAL}\s*)[[,]\s*(${JAPANESE_LITERAL})\s*,\s*(${ENGLISH_LITERAL})(?=\s*(?:\]|,\s*[^\s"']))`,
  "g",
);

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return SKIPPED_DIRS.has(name) ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

/** The text of a string literal; a single-quoted one may hold double quotes. */
export function textOfLiteral(literal) {
  if (!literal.startsWith("'")) return JSON.parse(literal);
  const body = literal.slice(1, -1).replace(/\\'/g, "'").replace(/\\?"/g, '\\"');
  return JSON.parse(`"${body}"`);
}

const lineOf = (source, index) => source.slice(0, index).split("\n").length;

/**
 * Scans one source: its text pairs, and the calls of L/Lf whose texts are not literals (those
 * would reach the page unseen by the check).
 */
export function scanSource(source, file = "") {
  const pairs = [];
  const unscanned = [];
  for (const match of source.matchAll(CALL_START)) {
    const rest = source.slice(match.index);
    const call = rest.match(LITERAL_CALL);
    if (call) pairs.push({ japanese: textOfLiteral(call[1]), english: textOfLiteral(call[2]), file });
    else if (!DECLARATION.test(rest) && !PAIR_SPREAD.test(rest) && file !== LAYER_FILE)
      unscanned.push(`${file}:${lineOf(source, match.index)}: ${rest.split("\n")[0].trim()}`);
  }
  for (const match of source.matchAll(PAIR_LITERAL))
    if (/[A-Z\s\d]/.test(match[2]))
      pairs.push({ japanese: textOfLiteral(match[1]), english: textOfLiteral(match[2]), file });
  return { pairs, unscanned };
}

/** Every page text by its English key, with its Japanese source and the files that show it. */
export function scanPage(srcDir = SRC_DIR) {
  const texts = new Map();
  const unscanned = [];
  for (const path of sourceFiles(srcDir)) {
    const file = relative(srcDir, path);
    const found = scanSource(readFileSync(path, "utf8"), file);
    unscanned.push(...found.unscanned);
    for (const { japanese, english } of found.pairs) {
      const text = texts.get(english) ?? { japanese, files: new Set() };
      text.files.add(file);
      texts.set(english, text);
    }
  }
  return { texts, unscanned };
}

/** The table files present, by language code. */
export function tableCodes(tablesDir = TABLES_DIR) {
  return readdirSync(tablesDir)
    .filter((name) => name.endsWith(".json"))
    .map((name) => name.slice(0, -".json".length));
}

export function readTable(code, tablesDir = TABLES_DIR) {
  return JSON.parse(readFileSync(join(tablesDir, `${code}.json`), "utf8"));
}

/** Percentage of the page's texts a table translates, rounded down so that 100 means every one. */
export function coverage(table, texts) {
  if (texts.size === 0) return 100;
  if (typeof table !== "object" || table === null) return 0;
  let done = 0;
  for (const english of texts.keys()) {
    const translated = Object.hasOwn(table, english) ? table[english] : undefined;
    if (typeof translated === "string" && translated !== "") done++;
  }
  return Math.floor((done * 100) / texts.size);
}
