/**
 * Texts that stay as they are in every language: names, commands and symbols. Only these may equal
 * their English key in a table, or go without the letters of a language's own script.
 */
export const SAME_EVERYWHERE: ReadonlySet<string> = new Set<string>([
  "OK",
  " · ",
  " (%d%%)",
  "%d / %d",
  "HD+ (1280px)",
  "Full HD+ (1920px)",
  "2K+ (2560px)",
  "4K+ (3840px)",
  "Ollama",
]);
