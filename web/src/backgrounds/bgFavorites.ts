// Favourite backgrounds, newest first, at most 16.
import { useSyncExternalStore } from "react";
import { persistBackground } from "../settings/backgroundStore";
import { isRecord, readStored } from "../settings/storage";
import { ListStore, loadItems, newItemId, sharedStore } from "./listStore";

export const BG_FAVORITES_KEY = "ormavel.bg-favorites.v1";
export const MAX_FAVORITES = 16;

export interface BgFavorite {
  id: string;
  /** The background value; the key keeps its first name. */
  dataUrl: string;
  createdAt: number;
}

const isBgFavorite = (item: unknown): item is BgFavorite =>
  isRecord(item) &&
  typeof item.id === "string" &&
  typeof item.dataUrl === "string" &&
  item.dataUrl !== "" &&
  typeof item.createdAt === "number";

/** The list with the value first at the given time: an existing item moves, else a new one. */
export function bumped(items: readonly BgFavorite[], value: string, time: number): BgFavorite[] {
  if (value === "") return [...items];
  const existing = items.find((item) => item.dataUrl === value);
  const first = existing ? { ...existing, createdAt: time } : { id: newItemId("bgfav"), dataUrl: value, createdAt: time };
  return [first, ...items.filter((item) => item !== existing)].slice(0, MAX_FAVORITES);
}

export class BgFavoritesStore extends ListStore<BgFavorite> {
  constructor(
    private readonly persist: (value: string) => Promise<string> = persistBackground,
    private readonly now: () => number = Date.now,
  ) {
    super(loadItems(BG_FAVORITES_KEY, isBgFavorite));
  }

  async add(value: string): Promise<void> {
    const saved = await this.persist(value);
    this.save(bumped(this.items, saved, this.now()));
  }

  remove(id: string): void {
    this.save(this.items.filter((item) => item.id !== id));
  }

  /** Fills a page that never had favourites from the backgrounds in use, first value first. */
  seedFromExisting(values: readonly string[]): void {
    if (readStored(BG_FAVORITES_KEY) !== null) return;
    const kept = values.filter((value) => value !== "");
    const start = this.now() - kept.length;
    let items: BgFavorite[] = [...this.items];
    for (let i = kept.length - 1; i >= 0; i--) items = bumped(items, kept[i], start + (kept.length - 1 - i));
    this.save(items);
  }

  /** Storage that refuses the list (quota) loses the oldest items until it takes the rest. */
  private save(items: BgFavorite[]): void {
    let kept = items;
    for (;;) {
      try {
        localStorage.setItem(BG_FAVORITES_KEY, JSON.stringify({ items: kept }));
        break;
      } catch {
        if (kept.length === 0) break;
        kept = kept.slice(0, -1);
      }
    }
    this.replace(kept);
  }
}

export function bgFavoritesStore(): BgFavoritesStore {
  return sharedStore(BG_FAVORITES_KEY, () => new BgFavoritesStore());
}

export function useBgFavorites(): { store: BgFavoritesStore; items: readonly BgFavorite[] } {
  const store = bgFavoritesStore();
  return { store, items: useSyncExternalStore(store.subscribe, store.snapshot) };
}
