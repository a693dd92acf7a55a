/** A language's chosen words for the core terms of the interface. */
export interface Glossary {
  /** [English term, the chosen word, the stem every inflected form of the word shares]. */
  terms: ReadonlyArray<readonly [english: string, word: string, stem: string]>;
  /** [English term, English text]: texts where the term is not meant in its glossary sense. */
  exceptions: ReadonlyArray<readonly [english: string, text: string]>;
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Whether an English text holds the term as a word (a plural included). */
export function holdsTerm(text: string, term: string): boolean {
  return new RegExp(String.raw`(?<![\p{L}\p{N}])${escaped(term)}(?:s|es)?(?![\p{L}\p{N}])`, "iu").test(text);
}
