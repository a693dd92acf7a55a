import { holdsTerm, type Glossary } from "./glossary";
import { placeholderUse } from "./placeholders";
import { SAME_EVERYWHERE } from "./sameEverywhere";
import { SCRIPT_OF } from "./scripts";

export interface TableRules {
  /** The page's texts, by English key. */
  texts: ReadonlySet<string>;
  /** Whether a text without a translation is a fault (off while the tables are being written). */
  requireEvery: boolean;
  glossary?: Glossary;
}

/** What is wrong with one language's table, one line per fault. */
export function tableProblems(code: string, table: unknown, rules: TableRules): string[] {
  if (typeof table !== "object" || table === null || Array.isArray(table)) return ["not a table of texts"];
  const entries = Object.entries(table as Record<string, unknown>);
  const problems: string[] = [];
  const script = SCRIPT_OF[code];
  // Greek moves its accent as a word inflects (φάκελος, φακέλου), so its stems are compared without accents.
  const lower = (text: string) => {
    const lowered = text.toLocaleLowerCase(code);
    return code === "el" ? lowered.normalize("NFD").replace(/\p{M}/gu, "") : lowered;
  };

  for (const [english, translated] of entries) {
    if (!rules.texts.has(english)) {
      problems.push(`stale: ${english}`);
      continue;
    }
    if (typeof translated !== "string" || translated.trim() === "") {
      problems.push(`empty: ${english}`);
      continue;
    }
    if (placeholderUse(translated).join() !== placeholderUse(english).join()) problems.push(`placeholders: ${english}`);
    const same = SAME_EVERYWHERE.has(english);
    if (!same && translated === english) problems.push(`left in English: ${english}`);
    else if (!same && script && !script.test(translated)) problems.push(`not in the language's script: ${english}`);
    for (const [term, , stem] of rules.glossary?.terms ?? []) {
      if (!holdsTerm(english, term) || lower(translated).includes(lower(stem))) continue;
      if (rules.glossary?.exceptions.some(([t, text]) => t === term && text === english)) continue;
      problems.push(`term "${term}" without "${stem}": ${english}`);
    }
  }
  if (rules.requireEvery) {
    const present = new Set(entries.map(([english]) => english));
    for (const english of rules.texts) if (!present.has(english)) problems.push(`missing: ${english}`);
  }
  return problems;
}
