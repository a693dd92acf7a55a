// Named arrangements of tabs saved by the user, and the one marked to open at launch.
import { Lf } from "../../i18n/language";
import { isRecord, readStoredJson, writeStoredJson } from "../../settings/storage";
import { storedTabs, type SavedTab, type StoredTab } from "../savedSession";

export const ARRANGEMENTS_KEY = "ormavel.arrangements.v1";

export interface Arrangement {
  id: string;
  name: string;
  tabs: readonly (StoredTab | SavedTab)[];
}

export interface ArrangementStore {
  items: readonly Arrangement[];
  /** The arrangement opened at launch when no session is saved; always names an item. */
  defaultId: string | null;
}

let idCounter = 0;

/** "arr-" + a page-wide counter + "-" + a random number, both in base 36. */
export function newArrangementId(): string {
  const random = Math.floor(Math.random() * 1_000_000);
  return `arr-${(idCounter++).toString(36)}-${random.toString(36)}`;
}

/** The store with a mark that names no item read as no mark. */
function withSoundMark(items: readonly Arrangement[], defaultId: unknown): ArrangementStore {
  const named = typeof defaultId === "string" && items.some((item) => item.id === defaultId);
  return { items, defaultId: named ? (defaultId as string) : null };
}

/**
 * The stored arrangements that have a text id and tabs that can be rebuilt, keeping only those
 * tabs; anything unreadable gives an empty store.
 */
export function readArrangements(): ArrangementStore {
  const stored = readStoredJson(ARRANGEMENTS_KEY);
  if (!isRecord(stored) || !Array.isArray(stored.items)) return { items: [], defaultId: null };
  const items = stored.items.flatMap((item: unknown): Arrangement[] => {
    if (!isRecord(item) || typeof item.id !== "string") return [];
    const tabs = storedTabs(item.tabs);
    return tabs.length > 0 ? [{ id: item.id, name: typeof item.name === "string" ? item.name : "", tabs }] : [];
  });
  return withSoundMark(items, stored.defaultId);
}

export function writeArrangements(store: ArrangementStore): void {
  writeStoredJson(ARRANGEMENTS_KEY, store);
}

/** The tabs of the arrangement marked for launch; none when there is no such arrangement. */
export function readDefaultArrangementTabs(): StoredTab[] {
  const { items, defaultId } = readArrangements();
  return storedTabs(items.find((item) => item.id === defaultId)?.tabs);
}

/** One more arrangement at the end; a blank name becomes "Layout N" with N the count after it. */
export function withSaved(store: ArrangementStore, name: string, tabs: readonly SavedTab[]): ArrangementStore {
  const named = name.trim() || Lf("配置 %d", "Layout %d", store.items.length + 1);
  return { ...store, items: [...store.items, { id: newArrangementId(), name: named, tabs }] };
}

export function withoutArrangement(store: ArrangementStore, id: string): ArrangementStore {
  const items = store.items.filter((item) => item.id !== id);
  return { items, defaultId: store.defaultId === id ? null : store.defaultId };
}

export function withDefaultToggled(store: ArrangementStore, id: string): ArrangementStore {
  return withSoundMark(store.items, store.defaultId === id ? null : id);
}

/**
 * Imported arrangements merged by name: the first stored one of an imported name gives its place
 * to the imported one and the others of that name go; new names are appended; the rest stay.
 */
export function withImported(store: ArrangementStore, imported: readonly Arrangement[]): ArrangementStore {
  const byName = new Map(imported.map((item) => [item.name, item]));
  const placed = new Set<string>();
  const items = store.items.flatMap((item) => {
    const replacement = byName.get(item.name);
    if (!replacement) return [item];
    if (placed.has(item.name)) return [];
    placed.add(item.name);
    return [replacement];
  });
  items.push(...imported.filter((item) => !placed.has(item.name)));
  return withSoundMark(items, store.defaultId);
}
