// Folder texts as the workspace shows, compares and types them.
import { shellQuoted } from "../terminal/fileDrop";

/** The folder with the home folder written as "~". */
export const homeRelative = (folder: string) => folder.replace(/^\/(?:Users|home)\/[^/]+/, "~");

/** Two spellings of one folder compare equal: "~" for home, no trailing slashes. */
export const comparableFolder = (folder: string) => homeRelative(folder).replace(/\/+$/, "");

/**
 * The line that moves a shell into a folder; "~" stays the user's home. Empty for no folder. A
 * blank at the end belongs to the folder's name, so only leading blanks are dropped.
 */
export function changeFolderCommand(folder: string): string {
  const target = folder.trimStart();
  if (!target.trim()) return "";
  if (target.trim() === "~") return `cd "$HOME"\n`;
  if (target.startsWith("~/")) return `cd "$HOME"/${shellQuoted(target.slice(2))}\n`;
  return `cd ${shellQuoted(target)}\n`;
}
