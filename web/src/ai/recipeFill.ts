import type { Recipe, Slot } from "./recipeTable";

// Characters that double quotes leave active: expansion, escapes, the closing quote and history expansion.
const ACTIVE_IN_DOUBLE_QUOTES = /[$`\\"!]/;
// Typed into a terminal these would edit the line or send a signal instead of becoming text.
const CONTROL_CHARS = /[\u0000-\u001f\u007f-\u009f]/g;
const PLACEHOLDER = /\{(\w+)\}/g;
const OPTION_OR_SCHEME = /^(?:-|[A-Za-z0-9+._-]+:)/;
// A double-quoted word of the recipe's command, or a placeholder outside quotes.
const QUOTED_WORD_OR_PLACEHOLDER = /"([^"]*)"|\{(\w+)\}/g;

const singleQuoted = (text: string) => `'${text.replace(/'/g, `'\\''`)}'`;

/**
 * Puts the slot values into the recipe's command so that the shell reads each value literally.
 * A missing value without fallback leaves its {name} placeholder. Values are inserted in one pass,
 * so a value that looks like a placeholder stays as it is.
 */
export function fillRecipe(recipe: Recipe, values: Readonly<Record<string, string>>): string {
  const slots = new Map<string, Slot>((recipe.slots ?? []).map((slot) => [slot.name, slot]));
  const valueOf = (name: string, startsWord: boolean): string | undefined => {
    const slot = slots.get(name);
    if (!slot) return undefined;
    const value = Object.hasOwn(values, name) ? values[name] : slot.fallback;
    if (value === undefined) return undefined;
    if (slot.kind === "number") return value.replace(/[^0-9.]/g, "");
    const text = value.replace(CONTROL_CHARS, "");
    // A file name that begins a word must not read as an option ("-f") or, for ImageMagick, as a
    // coder ("ephemeral:x.png" deletes its file); the same file behind "./" reads as a file.
    return slot.kind === "path" && startsWord && OPTION_OR_SCHEME.test(text) ? `./${text}` : text;
  };
  const substitute = (text: string) =>
    text.replace(PLACEHOLDER, (whole, name: string, at: number) => valueOf(name, at === 0) ?? whole);

  return recipe.command.replace(QUOTED_WORD_OR_PLACEHOLDER, (whole, quoted: string | undefined, bare: string | undefined) => {
    if (quoted !== undefined) {
      // The table's quoted words are plain text around the placeholders, so the word can be rebuilt
      // in single quotes when a value holds something double quotes would still act on ("!" included).
      const text = substitute(quoted);
      return ACTIVE_IN_DOUBLE_QUOTES.test(text) ? singleQuoted(text) : `"${text}"`;
    }
    const value = valueOf(bare as string, true);
    if (value === undefined) return whole;
    return slots.get(bare as string)?.kind === "number" ? value : singleQuoted(value);
  });
}
