import { Lpair } from "../i18n/language";

/** A Japanese text with its English text. */
export type TextPair = readonly [ja: string, en: string];

/** The label of `key` in the current language; a key without a label shows the key itself. */
export function labelOf(labels: Readonly<Record<string, TextPair>>, key: string): string {
  const pair = Object.hasOwn(labels, key) ? labels[key] : undefined;
  return pair ? Lpair(pair) : key;
}
