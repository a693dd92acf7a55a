/// <reference path="./languageCoverage.d.ts" />
import coverage from "virtual:language-coverage";

/** The languages of the selector, in its order. */
export interface Language {
  code: string;
  name: string;
  rtl: boolean;
}

const list: Array<[string, string, boolean?]> = [
  ["ja", "日本語"],
  ["en", "English"],
  ["de", "Deutsch"],
  ["fr", "Français"],
  ["es", "Español"],
  ["it", "Italiano"],
  ["nl", "Nederlands"],
  ["pt", "Português"],
  ["pt-BR", "Português (Brasil)"],
  ["sv", "Svenska"],
  ["da", "Dansk"],
  ["fi", "Suomi"],
  ["nb", "Norsk bokmål"],
  ["ru", "Русский"],
  ["pl", "Polski"],
  ["cs", "Čeština"],
  ["sk", "Slovenčina"],
  ["hu", "Magyar"],
  ["ro", "Română"],
  ["el", "Ελληνικά"],
  ["uk", "Українська"],
  ["tr", "Türkçe"],
  ["zh-Hans", "简体中文"],
  ["zh-Hant", "繁體中文"],
  ["ko", "한국어"],
  ["th", "ไทย"],
  ["vi", "Tiếng Việt"],
  ["id", "Bahasa Indonesia"],
  ["ms", "Bahasa Melayu"],
  ["hi", "हिन्दी"],
  ["ar", "العربية", true],
  ["he", "עברית", true],
];

export const LANGUAGES: readonly Language[] = list.map(([code, name, rtl]) => ({ code, name, rtl: rtl ?? false }));

const codes = new Set(LANGUAGES.map((l) => l.code));

export function isLanguageCode(value: string): boolean {
  return codes.has(value);
}

export function isRtl(code: string): boolean {
  return LANGUAGES.some((l) => l.code === code && l.rtl);
}

/** Completion of each language's table, shown in the selector below 100; measured when the page is built. */
export const COMPLETION: Readonly<Record<string, number>> = Object.fromEntries(
  LANGUAGES.map(({ code }) => [code, code === "ja" || code === "en" ? 100 : (coverage[code] ?? 0)]),
);
