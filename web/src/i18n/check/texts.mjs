#!/usr/bin/env node
// Lists page texts for a translator, one JSON line each: English key, Japanese source, the files
// that show it, and (given a language code) the table's present translation.
//   node web/src/i18n/check/texts.mjs           every page text
//   node web/src/i18n/check/texts.mjs de        the texts the German table lacks
//   node web/src/i18n/check/texts.mjs de --all  every text with its German translation
import { readTable, scanPage, tableCodes } from "./scan.mjs";

const [code, all] = process.argv.slice(2);
const table = code && tableCodes().includes(code) ? readTable(code) : {};
for (const [english, { japanese, files }] of scanPage().texts) {
  const translation = code ? table[english] : undefined;
  if (code && translation && all !== "--all") continue;
  console.log(JSON.stringify({ english, japanese, files: [...files], ...(code ? { translation } : {}) }));
}
