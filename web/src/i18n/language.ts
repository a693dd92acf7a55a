/// <reference types="vite/client" />
import { isLanguageCode, isRtl } from "./languages";
import { formatText } from "./format";

/** English text → translated text, one table per language besides Japanese and English. */
export type TranslationTable = Readonly<Record<string, string>>;
type TableLoader = () => Promise<{ default: TranslationTable }>;

export const LANGUAGE_STORAGE_KEY = "ormavel.language.v1";

// Each table is its own chunk, loaded the first time its language is applied.
let tableLoaders: Record<string, TableLoader> = Object.fromEntries(
  Object.entries(import.meta.glob<{ default: TranslationTable }>("./tables/*.json")).map(([path, load]) => [
    path.replace(/^.*\/(.+)\.json$/, "$1"),
    load,
  ]),
);

let current = { code: "ja", table: {} as TranslationTable };

export function currentLanguage(): string {
  return current.code;
}

export function L(japanese: string, english: string): string {
  if (current.code === "ja") return japanese;
  if (current.code === "en") return english;
  return current.table[english] || english;
}

/** L for a pair of texts (Japanese, English) kept in a table; the check reads such pairs where they are written. */
export function Lpair(pair: readonly [japanese: string, english: string]): string {
  return L(pair[0], pair[1]);
}

export function Lf(japanese: string, english: string, ...args: unknown[]): string {
  return formatText(L(japanese, english), args);
}

export function readLanguageChoice(): string {
  try {
    const stored = localStorage.getItem(LANGUAGE_STORAGE_KEY);
    return stored !== null && (stored === "system" || isLanguageCode(stored)) ? stored : "system";
  } catch {
    return "system";
  }
}

export function storeLanguageChoice(choice: string): void {
  try {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, choice);
  } catch {
    // storage unavailable: the choice lasts for this page only
  }
}

/** Maps one system language tag to a supported code, or null. */
export function codeForSystemTag(tag: string): string | null {
  if (isLanguageCode(tag)) return tag;
  const [first, ...rest] = tag.split("-");
  const base = first.toLowerCase();
  const later = rest.map((p) => p.toLowerCase());
  if (base === "zh") return later.some((p) => ["hant", "tw", "hk", "mo"].includes(p)) ? "zh-Hant" : "zh-Hans";
  if (base === "pt") return later.includes("br") ? "pt-BR" : "pt";
  if (base === "no" || base === "nn" || base === "nb") return "nb";
  if (base === "iw") return "he";
  if (base === "in") return "id";
  return isLanguageCode(base) ? base : null;
}

function systemLanguages(): readonly string[] {
  if (typeof navigator === "undefined") return [];
  return navigator.languages?.length ? navigator.languages : [navigator.language];
}

export function resolveLanguage(choice: string, system: readonly string[] = systemLanguages()): string {
  if (isLanguageCode(choice)) return choice;
  for (const tag of system) {
    if (!tag) continue;
    const code = codeForSystemTag(tag);
    if (code) return code;
  }
  return "en";
}

async function loadTable(code: string): Promise<TranslationTable> {
  const load = tableLoaders[code];
  if (code === "ja" || code === "en" || !load) return {};
  try {
    return (await load()).default;
  } catch {
    return {}; // a table that fails to load shows the English texts
  }
}

let applications = 0;
const appliedListeners = new Set<(code: string) => void>();

/** Calls `listener` with the code each time an application makes a language current. */
export function onLanguageApplied(listener: (code: string) => void): () => void {
  appliedListeners.add(listener);
  return () => appliedListeners.delete(listener);
}

/**
 * Resolves, loads and makes current a choice; returns the current code. Of choices made while a
 * table loads, the last one wins, however long the earlier tables take.
 */
export async function applyLanguage(choice: string): Promise<string> {
  const application = ++applications;
  const code = resolveLanguage(choice);
  const table = await loadTable(code);
  if (application === applications) {
    current = { code, table };
    for (const listener of appliedListeners) listener(code);
  }
  return current.code;
}

export function isRightToLeft(code: string): boolean {
  return isRtl(code);
}

/** Tests replace the table loaders to exercise loading failures. */
export function setTableLoadersForTest(loaders: Record<string, TableLoader>): void {
  tableLoaders = loaders;
}

export function resetLanguageForTest(): void {
  current = { code: "ja", table: {} };
}
