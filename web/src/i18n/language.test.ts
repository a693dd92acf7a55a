import { afterEach, describe, expect, it } from "vitest";
import { formatText } from "./format";
import {
  applyLanguage,
  codeForSystemTag,
  L,
  LANGUAGE_STORAGE_KEY,
  readLanguageChoice,
  resetLanguageForTest,
  resolveLanguage,
  setTableLoadersForTest,
} from "./language";

afterEach(() => {
  resetLanguageForTest();
  localStorage.clear();
});

describe("language choice", () => {
  it.each([
    ["zh-TW", "zh-Hant"],
    ["zh-Hant-HK", "zh-Hant"],
    ["zh-CN", "zh-Hans"],
    ["zh", "zh-Hans"],
    ["pt-PT", "pt"],
    ["pt-br", "pt-BR"],
    ["nn-NO", "nb"],
    ["no", "nb"],
    ["iw", "he"],
    ["in-ID", "id"],
    ["en-GB", "en"],
    ["fr-CA", "fr"],
    ["pt-BR", "pt-BR"],
    ["sw", null],
    ["", null],
  ])("maps the system tag %s to %s", (tag, code) => {
    expect(codeForSystemTag(tag)).toBe(code);
  });

  it("follows the first supported system language, else English", () => {
    expect(resolveLanguage("system", ["sw", "", "de-AT", "fr"])).toBe("de");
    expect(resolveLanguage("system", ["sw"])).toBe("en");
    expect(resolveLanguage("system", [])).toBe("en");
    expect(resolveLanguage("ko", ["de"])).toBe("ko");
  });

  it("reads only known stored choices", () => {
    expect(readLanguageChoice()).toBe("system");
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "ar");
    expect(readLanguageChoice()).toBe("ar");
    for (const bad of ["klingon", "EN", ""]) {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, bad);
      expect(readLanguageChoice()).toBe("system");
    }
  });
});

describe("applying a language", () => {
  it("uses the table, falling back to English for a missing or empty entry", async () => {
    setTableLoadersForTest({ de: async () => ({ default: { Close: "Schließen", Open: "" } }) });
    expect(L("閉じる", "Close")).toBe("閉じる"); // Japanese until a language is applied
    expect(await applyLanguage("de")).toBe("de");
    expect(L("閉じる", "Close")).toBe("Schließen");
    expect(L("開く", "Open")).toBe("Open");
    expect(L("保存", "Save")).toBe("Save");
  });

  it("still applies a language whose table fails to load", async () => {
    setTableLoadersForTest({ fr: () => Promise.reject(new Error("chunk failed")) });
    expect(await applyLanguage("fr")).toBe("fr");
    expect(L("閉じる", "Close")).toBe("Close");
  });
});

describe("formatting", () => {
  it.each([
    ["%2$@ and %1$@", ["a", "b"], "b and a"],
    ["%d%%", [85], "85%"],
    ["%d", ["abc"], "abc"],
    ["%d", ["12"], "12"],
    ["%@ %@", ["x"], "x %@"],
    ["%s/%s", ["a", "b"], "a/b"],
    ["%3$d left", [1, 2], "%3$d left"],
    ["100% sure %q", [], "100% sure %q"],
    ["%%d", [5], "%d"],
  ])("formats %j with %j", (text, args, expected) => {
    expect(formatText(text, args)).toBe(expected);
  });
});
