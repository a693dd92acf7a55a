import { describe, expect, it } from "vitest";
import type { Glossary } from "./check/glossary";
import { placeholderUse } from "./check/placeholders";
import { coverage, readTable, scanPage, scanSource, tableCodes, textOfLiteral } from "./check/scan.mjs";
import { tableProblems } from "./check/tableProblems";
import { COMPLETION, isLanguageCode, LANGUAGES } from "./languages";

const page = scanPage();
const texts = new Set(page.texts.keys());
const glossaries = import.meta.glob<Glossary>("./glossaries/*.ts", { eager: true, import: "default" });
const glossaryOf = (code: string) => glossaries[`./glossaries/${code}.ts`];
const translated = LANGUAGES.map((l) => l.code).filter((code) => code !== "ja" && code !== "en");

describe("the page's texts", () => {
  it("are read from calls, pair tables and rows of tables", () => {
    expect(texts.has("Use System Setting")).toBe(true); // an L() call
    expect(texts.has("Show free disk space")).toBe(true); // a table of text pairs
    expect(texts.has("Bottom right")).toBe(true); // a row: [name, 日本語, English]
    expect(page.texts.get("Use System Setting")?.files).toContain("i18n/LanguageSelect.tsx");
    expect(textOfLiteral(`'To "%@" isn\\'t'`)).toBe('To "%@" isn\'t');
  });

  it("tells pairs from calls it cannot read and from lists of words", () => {
    const source = [
      `L("閉じる", "Close");`,
      `Lf(\n  "%d 件",\n  "%d items",\n  count);`,
      `const WORDS = ["動画", "ビデオ", "video"]; const MORE = ["コミット", "commit"];`,
      `const ROWS = [["left", "左", "Left"], [kind, "宇宙", "Space", image]];`,
      `L(ja, en); Lf(pair[0], pair[1], n); L(\`\${a}\`, "b"); L("日本" + x, "Japan");`,
      `L(...PAIR); interface T { L(ja: string, en: string): string }`,
    ].join("\n");
    const { pairs, unscanned } = scanSource(source, "x.ts");
    expect(pairs.map((p) => p.english).sort()).toEqual(["%d items", "Close", "Left", "Space"]);
    expect(unscanned.map((u) => u.replace(/:.*/s, ""))).toEqual(["x.ts", "x.ts", "x.ts", "x.ts"]);
  });

  it("all reach the check: no call of L or Lf hides its texts", () => {
    // Texts built at run time cannot be keys: write literals, with %@ for what is filled in (Lf).
    expect(page.unscanned, "calls of L/Lf whose texts are not literals").toEqual([]);
  });
});

describe("placeholders", () => {
  it.each([
    ["%d files", ["1$d"]],
    ["%@ of %@", ["1$@", "2$@"]],
    ["%2$@ von %1$@", ["1$@", "2$@"]],
    ["%d%%", ["%%", "1$d"]],
    ["%%d", ["%%"]],
    ["100% sure", []],
  ])("%j uses %j", (text, used) => {
    expect(placeholderUse(text)).toEqual(used);
  });
});

describe("a broken table", () => {
  const pageTexts = new Set(["Close", "%d%% done", "%@ of %@", "New tab", "Press Tab to complete", "OK"]);
  const glossary: Glossary = { terms: [["tab", "вкладка", "вкладк"]], exceptions: [["tab", "Press Tab to complete"]] };
  const whole: Record<string, string> = {
    Close: "Закрыть",
    "%d%% done": "Готово на %d%%",
    "%@ of %@": "%2$@ из %1$@",
    "New tab": "Новая вкладка",
    "Press Tab to complete": "Нажмите Tab для дополнения",
    OK: "OK",
  };
  const rules = { texts: pageTexts, requireEvery: true, glossary };

  it("passes when whole", () => {
    expect(tableProblems("ru", whole, rules)).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ["missing text", { Close: undefined }, ["missing: Close"]],
    ["stale key", { "Old text": "Старый текст" }, ["stale: Old text"]],
    ["empty text", { Close: " " }, ["empty: Close"]],
    ["not a text", { Close: 5 }, ["empty: Close"]],
    ["lost %%", { "%d%% done": "Готово на %d" }, ["placeholders: %d%% done"]],
    ["reordered, numbered wrong", { "%@ of %@": "%2$@ из %2$@" }, ["placeholders: %@ of %@"]],
    ["placeholder letter changed", { "%@ of %@": "%d из %@" }, ["placeholders: %@ of %@"]],
    ["English left", { Close: "Close" }, ["left in English: Close"]],
    ["another script", { Close: "Zavřít" }, ["not in the language's script: Close"]],
    ["glossary term missing", { "New tab": "Новое окно" }, ['term "tab" without "вкладк": New tab']],
  ])("is caught: %s", (_case, change, expected) => {
    const table = Object.fromEntries(Object.entries({ ...whole, ...change }).filter(([, v]) => v !== undefined));
    expect(tableProblems("ru", table, rules)).toEqual(expected);
  });

  it("finds a Greek stem whose accent moved as the word inflected, and still misses a missing one", () => {
    const greek = { texts: new Set(["Folder name", "Open folder"]), requireEvery: true, glossary: { terms: [["folder", "φάκελος", "φάκελ"]], exceptions: [] } satisfies Glossary };
    expect(tableProblems("el", { "Folder name": "Όνομα φακέλου", "Open folder": "Άνοιγμα φακέλου" }, greek)).toEqual([]);
    expect(tableProblems("el", { "Folder name": "Όνομα καταλόγου", "Open folder": "Άνοιγμα φακέλου" }, greek)).toEqual(['term "folder" without "φάκελ": Folder name']);
  });

  it("may lack texts while the tables are being written", () => {
    expect(tableProblems("ru", { Close: "Закрыть" }, { ...rules, requireEvery: false })).toEqual([]);
  });

  it.each([["a list", []], ["text", "Закрыть"], ["nothing", null]])("is not a table when it is %s", (_case, table) => {
    expect(tableProblems("ru", table, rules)).toEqual(["not a table of texts"]);
  });
});

describe("translation tables", () => {
  it("exist for every language but Japanese and English", () => {
    for (const code of tableCodes()) expect(translated, `table ${code}`).toContain(code);
    expect(tableCodes().sort()).toEqual([...translated].sort());
  });

  it.each(tableCodes())("%s keeps every rule", (code) => {
    const problems = tableProblems(code, readTable(code), { texts, requireEvery: true, glossary: glossaryOf(code) });
    expect(problems).toEqual([]);
  });

  it("give the selector its true completion", () => {
    for (const code of translated) {
      const expected = tableCodes().includes(code) ? coverage(readTable(code), page.texts) : 0;
      expect(COMPLETION[code], code).toBe(expected);
    }
    expect([COMPLETION.ja, COMPLETION.en]).toEqual([100, 100]);
  });
});

describe("glossaries", () => {
  it.each(Object.keys(glossaries))("%s: each stem is shared by its word, terms once each", (path) => {
    const code = path.replace(/^.*\/(.+)\.ts$/, "$1");
    expect(isLanguageCode(code) && translated.includes(code)).toBe(true);
    const { terms, exceptions } = glossaries[path];
    for (const [english, word, stem] of terms) {
      expect(stem.trim(), `${code} ${english}`).not.toBe("");
      expect(word.toLocaleLowerCase(code), `${code} ${english}`).toContain(stem.toLocaleLowerCase(code));
    }
    const english = terms.map(([term]) => term);
    expect(new Set(english).size).toBe(english.length);
    for (const [term, text] of exceptions) {
      expect(english, `${code} exception`).toContain(term);
      expect(texts.has(text), `${code} exception for a text the page no longer has: ${text}`).toBe(true);
    }
  });
});
