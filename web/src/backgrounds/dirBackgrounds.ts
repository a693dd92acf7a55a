// Backgrounds of single folders: shown while a pane's current folder is exactly that folder.
import { useEffect, useSyncExternalStore } from "react";
import { invoke } from "../bridge";
import { isRecord, writeStoredJson } from "../settings/storage";
import { ListStore, loadItems, newItemId, sharedStore } from "./listStore";

export const DIR_BACKGROUNDS_KEY = "ormavel.dir-backgrounds.v1";

export interface DirBackground {
  id: string;
  dir: string;
  backgroundImage: string;
}

const isDirBackground = (item: unknown): item is DirBackground =>
  isRecord(item) &&
  typeof item.id === "string" &&
  typeof item.dir === "string" &&
  item.dir.trim() !== "" &&
  typeof item.backgroundImage === "string" &&
  item.backgroundImage !== "";

/** Trimmed, without trailing "/"; "/" when nothing is left. */
export function normalizeDir(dir: string): string {
  return dir.trim().replace(/\/+$/, "") || "/";
}

/** The canonical path of a folder as the core resolves it; the folder itself when it cannot. */
export type RealPath = (path: string) => Promise<string>;

export const realPathOrSame: RealPath = async (path) => {
  if (path === "") return path;
  try {
    const real = await invoke<unknown>("real_path", { path });
    return typeof real === "string" && real !== "" ? real : path;
  } catch {
    return path;
  }
};

export class DirBackgroundStore extends ListStore<DirBackground> {
  /** Folder text as panes report it → canonical path; learnt in this page only. */
  private canonical = new Map<string, string>();
  private storedResolved = false;

  constructor(private readonly realPath: RealPath = realPathOrSame) {
    super(loadItems(DIR_BACKGROUNDS_KEY, isDirBackground));
  }

  match(folder: string): DirBackground | undefined {
    if (!folder) return undefined;
    const wanted = normalizeDir(this.canonical.get(folder) ?? folder);
    return this.items.find((item) => normalizeDir(item.dir) === wanted);
  }

  async set(folder: string, value: string): Promise<void> {
    const dir = normalizeDir(await this.realPath(folder));
    const at = this.items.findIndex((item) => normalizeDir(item.dir) === dir);
    const items =
      at >= 0
        ? this.items.map((item, i) => (i === at ? { ...item, backgroundImage: value } : item))
        : [...this.items, { id: newItemId("dirbg"), dir, backgroundImage: value }];
    this.save(items);
  }

  remove(id: string): void {
    this.save(this.items.filter((item) => item.id !== id));
  }

  async resolveCwds(folders: readonly string[]): Promise<void> {
    const unknown = [...new Set(folders)].filter((folder) => folder !== "" && !this.canonical.has(folder));
    const resolved = await Promise.all(unknown.map(this.realPath));
    unknown.forEach((folder, i) => this.canonical.set(folder, resolved[i]));
    // Matches depend on what was learnt: views read them again.
    if (unknown.length > 0) this.replace([...this.items]);
  }

  /** Once per page: stored folders are rewritten to their canonical form when that differs. */
  async resolveStored(): Promise<void> {
    if (this.storedResolved) return;
    this.storedResolved = true;
    const resolved = await Promise.all(this.items.map((item) => this.realPath(item.dir)));
    const changed = this.items.some((item, i) => normalizeDir(resolved[i]) !== item.dir);
    if (changed) this.save(this.items.map((item, i) => ({ ...item, dir: normalizeDir(resolved[i]) })));
  }

  private save(items: DirBackground[]): void {
    writeStoredJson(DIR_BACKGROUNDS_KEY, { items });
    this.replace(items);
  }
}

/** The window's one store, loaded on first use. */
export function dirBackgroundStore(): DirBackgroundStore {
  return sharedStore(DIR_BACKGROUNDS_KEY, () => new DirBackgroundStore());
}

export function useDirBackgrounds(): { store: DirBackgroundStore; items: readonly DirBackground[] } {
  const store = dirBackgroundStore();
  const items = useSyncExternalStore(store.subscribe, store.snapshot);
  useEffect(() => {
    void store.resolveStored();
  }, [store]);
  return { store, items };
}
