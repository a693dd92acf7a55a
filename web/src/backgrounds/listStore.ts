// A list kept in the page's local storage and shared by every view of the window.
import { isRecord, readStoredJson } from "../settings/storage";

/** The stored {"items": [...]} whose items pass the check; anything else reads as an empty list. */
export function loadItems<T>(key: string, isItem: (item: unknown) => item is T): T[] {
  const stored = readStoredJson(key);
  return isRecord(stored) && Array.isArray(stored.items) ? stored.items.filter(isItem) : [];
}

let idCounter = 0;

/** "prefix-", a counter of this page load, "-" and a random number, both in base 36. */
export function newItemId(prefix: string): string {
  return `${prefix}-${(idCounter++).toString(36)}-${Math.floor(Math.random() * 1_000_000).toString(36)}`;
}

export class ListStore<T> {
  private listeners = new Set<() => void>();

  constructor(protected items: readonly T[]) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly snapshot = (): readonly T[] => this.items;

  protected replace(items: readonly T[]): void {
    this.items = items;
    for (const listener of this.listeners) listener();
  }
}

const shared = new Map<string, unknown>();

/** The window's one store for a key, made on first use. */
export function sharedStore<S>(key: string, make: () => S): S {
  if (!shared.has(key)) shared.set(key, make());
  return shared.get(key) as S;
}

/** Tests start each case from storage again, as a page load does. */
export function forgetSharedStoresForTest(): void {
  shared.clear();
}
