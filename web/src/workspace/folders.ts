// Folder texts as the workspace shows, compares and types them.

/** The folder with the home folder written as "~". */
export const homeRelative = (folder: string) => folder.replace(/^\/(?:Users|home)\/[^/]+/, "~");

/** Two spellings of one folder compare equal: "~" for home, no trailing slashes. */
export const comparableFolder = (folder: string) => homeRelative(folder).replace(/\/+$/, "");

/** Single quotes keep every character literal, "!" and "$" included; control characters are dropped. */
function quoted(text: string): string {
  return `'${text.replace(/[\x00-\x1f\x7f]/g, "").replaceAll("'", `'\\''`)}'`;
}

/** The line that moves a shell into a folder; "~" stays the user's home. Empty for no folder. */
export function changeFolderCommand(folder: string): string {
  const target = folder.trim();
  if (!target) return "";
  if (target === "~") return `cd "$HOME"\n`;
  if (target.startsWith("~/")) return `cd "$HOME"/${quoted(target.slice(2))}\n`;
  return `cd ${quoted(target)}\n`;
}
