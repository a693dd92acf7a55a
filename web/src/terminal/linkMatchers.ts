// What counts as a web address or a file path in a terminal line, and where a file link opens.

export interface TextMatch {
  start: number;
  end: number;
  text: string;
}

// Japanese punctuation and kana, the full-width forms, "…" and "・": a web address ends where Japanese text begins.
const JAPANESE = "\\u3000-\\u303F\\u3040-\\u309F\\uFF00-\\uFF65\\u2026\\u30FB";
const WEB_ADDRESS = new RegExp(
  `(?:https?|HTTPS?)://[^\\s"'!*(){}|\\\\^<>\`${JAPANESE}]*[^\\s"':,.!?{}|\\\\^~\\[\\]()<>\`${JAPANESE}]`,
  "g",
);
const FILE_PATH = /(?:~|\.{1,2})?\/[\w.\-/@+%]+(?::\d+(?::\d+)?)?|(?:[\w.\-@+%]+\/)+[\w.\-@+%]+(?::\d+(?::\d+)?)?/g;
const LINE_SUFFIX = /:\d+(?::\d+)?$/;
const EXTENSION = /\.[A-Za-z0-9]{1,8}$/;
const PATH_OPENERS = /[\s'"`([{<]/;

function isWebAddress(text: string): boolean {
  try {
    return new URL(text).host !== "";
  } catch {
    return false;
  }
}

export function webAddressMatches(text: string): TextMatch[] {
  return [...text.matchAll(WEB_ADDRESS)]
    .filter((m) => isWebAddress(m[0]))
    .map((m) => ({ start: m.index, end: m.index + m[0].length, text: m[0] }));
}

/** The web address a link from a program points at: the one its text starts with, else the text. */
export function hyperlinkTarget(text: string): string {
  const first = webAddressMatches(text)[0];
  return first?.start === 0 ? first.text : text;
}

function looksLikePath(path: string): boolean {
  if (/^(?:\/|~|\.\/|\.\.\/)/.test(path) || (path.startsWith(".") && path.length > 1)) return true;
  const last = path.replace(LINE_SUFFIX, "").split("/").pop() ?? "";
  return EXTENSION.test(last);
}

export function filePathMatches(text: string): TextMatch[] {
  const found: TextMatch[] = [];
  for (const m of text.matchAll(FILE_PATH)) {
    if (m.index > 0 && !PATH_OPENERS.test(text[m.index - 1])) continue;
    const path = m[0].replace(/\.+$/, "");
    if (path && looksLikePath(path)) found.push({ start: m.index, end: m.index + path.length, text: path });
  }
  return found;
}

/** What a file link opens: without its line and column, a relative path under the pane's last folder. */
export function fileTarget(path: string, folder: string | undefined): string {
  const bare = path.replace(LINE_SUFFIX, "");
  if (bare.startsWith("/") || bare.startsWith("~") || !folder) return bare;
  return `${folder.replace(/\/$/, "")}/${bare}`;
}
