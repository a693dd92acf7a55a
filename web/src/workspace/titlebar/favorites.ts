// The favourite folders: new tabs open in them from the title bar's menu.
import { useMemo, useRef, useState } from "react";
import { isRecord, readStoredJson, writeStoredJson } from "../../settings/storage";

export const FAVORITES_KEY = "ormavel.favorites.v1";

export interface Favorite {
  id: string;
  label: string;
  path: string;
}

let idCounter = 0;

/** "fav-" + a page-wide counter + "-" + a random number, both in base 36. */
export function newFavoriteId(): string {
  const random = Math.floor(Math.random() * 1_000_000);
  return `fav-${(idCounter++).toString(36)}-${random.toString(36)}`;
}

/** The stored items that have a text id and a non-blank text path; anything unreadable gives none. */
export function readFavorites(): Favorite[] {
  const stored = readStoredJson(FAVORITES_KEY);
  if (!isRecord(stored) || !Array.isArray(stored.items)) return [];
  return stored.items.flatMap((item: unknown) => {
    if (!isRecord(item) || typeof item.id !== "string" || typeof item.path !== "string" || !item.path.trim()) return [];
    return [{ id: item.id, label: typeof item.label === "string" ? item.label : "", path: item.path }];
  });
}

export function writeFavorites(items: readonly Favorite[]): void {
  writeStoredJson(FAVORITES_KEY, { items });
}

/** The items with one more at the end; the same array when the path is blank or already there. */
export function withFavorite(items: readonly Favorite[], label: string, path: string): readonly Favorite[] {
  const folder = path.trim();
  if (!folder || items.some((item) => item.path.trim() === folder)) return items;
  return [...items, { id: newFavoriteId(), label: label.trim(), path: folder }];
}

/** Its label, else the last name of its path ("/" for the root). */
export function favoriteName(item: Favorite): string {
  const label = item.label.trim();
  if (label) return label;
  const path = item.path.replace(/\/+$/, "");
  return path.slice(path.lastIndexOf("/") + 1) || "/";
}

/** The store, read once, with the menu's add form; every change is written at once. */
export function useFavorites() {
  const [favorites, setFavorites] = useState<readonly Favorite[]>(readFavorites);
  const [favLabel, setFavLabel] = useState("");
  const [favPath, setFavPath] = useState("");
  const current = useRef(favorites);

  const operations = useMemo(() => {
    const store = (items: readonly Favorite[]) => {
      current.current = items;
      writeFavorites(items);
      setFavorites(items);
    };
    return {
      addFavorite: (label: string, path: string) => {
        const next = withFavorite(current.current, label, path);
        if (next !== current.current) store(next);
        setFavLabel("");
        setFavPath("");
      },
      /** Another window may have changed the store: added to what storage holds now. */
      saveFavoritePath: (path: string): boolean => {
        const stored = readFavorites();
        const next = withFavorite(stored, "", path);
        if (next === stored) return false;
        store(next);
        return true;
      },
      removeFavorite: (id: string) => store(current.current.filter((item) => item.id !== id)),
    };
  }, []);

  return { favorites, favLabel, setFavLabel, favPath, setFavPath, ...operations };
}

export type Favorites = ReturnType<typeof useFavorites>;
