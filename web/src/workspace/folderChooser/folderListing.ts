// The folder chooser's view of the core's folder listing, and the crumbs of a path.
import { invoke } from "../../bridge";

export interface FolderEntry {
  name: string;
  isDir: boolean;
}

export interface FolderListing {
  path: string;
  parent: string | null;
  entries: FolderEntry[];
}

export interface Crumb {
  name: string;
  path: string;
}

/** The reply read field by field: rows that are not {name, is_dir} are left out. */
export function readListing(reply: unknown): FolderListing {
  const record = (reply ?? {}) as Record<string, unknown>;
  const entries = Array.isArray(record.entries) ? record.entries : [];
  return {
    path: typeof record.path === "string" ? record.path : "/",
    parent: typeof record.parent === "string" ? record.parent : null,
    entries: entries.flatMap((entry: unknown) => {
      const row = (entry ?? {}) as Record<string, unknown>;
      return typeof row.name === "string" && typeof row.is_dir === "boolean" ? [{ name: row.name, isDir: row.is_dir }] : [];
    }),
  };
}

/** The listing of a folder; rejects with the core's message. */
export async function listFolder(path: string): Promise<FolderListing> {
  return readListing(await invoke<unknown>("list_dir", { path }));
}

/** "/" first, then one crumb per part of the path. */
export function breadcrumbsOf(path: string): Crumb[] {
  const parts = path.split("/").filter(Boolean);
  return [{ name: "/", path: "/" }, ...parts.map((name, i) => ({ name, path: `/${parts.slice(0, i + 1).join("/")}` }))];
}

/** The child's path: in the root this begins with two slashes, which the core reads as one. */
export const childPath = (listing: FolderListing, name: string) => `${listing.path}/${name}`;

/** The folders whose lower-cased name holds the trimmed, lower-cased filter, in the listing's order. */
export function shownFolders(listing: FolderListing | null, filter: string): FolderEntry[] {
  const needle = filter.trim().toLowerCase();
  return (listing?.entries ?? []).filter((entry) => entry.isDir && entry.name.toLowerCase().includes(needle));
}
