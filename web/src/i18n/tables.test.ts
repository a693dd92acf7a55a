import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { isLanguageCode } from "./languages";

// Every page text is an L("日本語", "English") pair; the English text is the tables' key.
const srcDir = join(__dirname, "..");
const literal = String.raw`"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'`;
const pairCall = new RegExp(String.raw`\bLf?\(\s*(?:${literal})\s*,\s*(${literal})`, "g");
// Tables of text pairs, ["日本語", "English"], that reach L() at run time.
const japanese = String.raw`[\u3040-\u30ff\u4e00-\u9fff\uff00-\uffef]`;
const pairLiteral = new RegExp(String.raw`\[\s*"(?:[^"\\]|\\.)*${japanese}(?:[^"\\]|\\.)*"\s*,\s*(${literal})\s*\]`, "g");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === "tables" ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

/** The text of a string literal; a single-quoted one may hold double quotes. */
function textOfLiteral(literal: string): string {
  if (!literal.startsWith("'")) return JSON.parse(literal);
  const body = literal.slice(1, -1).replace(/\\'/g, "'").replace(/\\?"/g, '\\"');
  return JSON.parse(`"${body}"`);
}

function pageTexts(): Set<string> {
  const texts = new Set<string>();
  for (const file of sourceFiles(srcDir)) {
    const source = readFileSync(file, "utf8");
    for (const pattern of [pairCall, pairLiteral])
      for (const match of source.matchAll(pattern)) texts.add(textOfLiteral(match[1]));
  }
  return texts;
}

const placeholders = (text: string) => (text.match(/%(?:\d+\$)?[@ds]/g) ?? []).sort();

const tableFiles = readdirSync(join(__dirname, "tables"), { withFileTypes: true })
  .filter((e) => e.isFile() && e.name.endsWith(".ts"))
  .map((e) => e.name.replace(/\.ts$/, ""));

/** What is wrong with a table: missing texts and texts whose placeholders changed. */
function tableProblems(table: Record<string, string>, texts: Iterable<string>): string[] {
  const problems: string[] = [];
  for (const english of texts) {
    const translated = table[english];
    if (!translated) problems.push(`missing: ${english}`);
    else if (placeholders(translated).join() !== placeholders(english).join()) problems.push(`placeholders: ${english}`);
  }
  return problems;
}

describe("translation tables", () => {
  it("finds the page's texts", () => {
    const texts = pageTexts();
    expect(texts.has("Use System Setting")).toBe(true); // an L() call
    expect(texts.has("Show free disk space")).toBe(true); // a table of text pairs
    expect(textOfLiteral(`'To "%@" isn\\'t'`)).toBe('To "%@" isn\'t');
  });

  it("reports missing texts and changed placeholders", () => {
    const texts = ["Close", "%d files", "%1$@ of %2$@"];
    expect(tableProblems({ Close: "Schließen", "%d files": "%d Dateien", "%1$@ of %2$@": "%2$@ von %1$@" }, texts)).toEqual([]);
    expect(tableProblems({ "%d files": "Dateien", "%1$@ of %2$@": "%1$@ von %1$@" }, texts)).toEqual([
      "missing: Close",
      "placeholders: %d files",
      "placeholders: %1$@ of %2$@",
    ]);
  });

  for (const code of tableFiles) {
    it(`${code} covers every text and keeps its placeholders`, async () => {
      expect(isLanguageCode(code)).toBe(true);
      const table: Record<string, string> = (await import(`./tables/${code}.ts`)).default;
      expect(tableProblems(table, pageTexts())).toEqual([]);
    });
  }
});
