import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { filterSuggestions, type SuggestionGroup } from "./suggestions";

const groups: SuggestionGroup[] = [
  { label: ["ファイル", "Files"], items: [["ファイル一覧", "List Files"], ["フォルダを作る", "Make a folder"]] },
  { label: ["git", "git"], items: [["gitの変更", "Git changes"]] },
];

afterEach(() => resetLanguageForTest());

describe("filtering the example requests", () => {
  it.each([
    ["en", "", [["Files", ["List Files", "Make a folder"]], ["git", ["Git changes"]]]],
    ["en", "   ", [["Files", ["List Files", "Make a folder"]], ["git", ["Git changes"]]]],
    ["en", "  FILES ", [["Files", ["List Files"]]]],
    ["en", "git", [["git", ["Git changes"]]]],
    ["en", "zzz", []],
    ["ja", "ファイル", [["ファイル", ["ファイル一覧"]]]],
    ["ja", "Git", [["git", ["gitの変更"]]]],
    // The entries compared are those in the current language.
    ["ja", "list", []],
  ] as const)("in %s, %j keeps the matching entries", async (lang, typed, expected) => {
    await applyLanguage(lang);
    expect(filterSuggestions(groups, typed).map((g) => [g.label, g.items])).toEqual(expected);
  });
});
