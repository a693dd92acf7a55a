// Folder texts as the workspace shows, compares and types them.
import { invoke } from "../bridge";
import { shellQuoted } from "../terminal/fileDrop";

let homeFolder = "";

/** Remembers the user's own home folder; only it is written as "~", never another user's or /root by its look. */
export function setHomeFolder(folder: unknown): void {
  homeFolder = typeof folder === "string" && /^\/./.test(folder) ? folder.replace(/\/+$/, "") : "";
}

/** Learns the home folder from the core once at start; without it folders show in full. */
export async function learnHomeFolder(): Promise<void> {
  try {
    setHomeFolder(await invoke<unknown>("home_folder"));
  } catch {
    // folders show in full
  }
}

/** The folder with the user's home folder written as "~". */
export const homeRelative = (folder: string) =>
  homeFolder && (folder === homeFolder || folder.startsWith(`${homeFolder}/`))
    ? `~${folder.slice(homeFolder.length)}`
    : folder;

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
