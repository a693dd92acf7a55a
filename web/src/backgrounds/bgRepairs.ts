// Start-up repairs of stored backgrounds: paths that still name the old bundle identifier, and
// pictures that older versions kept inline in page storage.
import { persistBackground } from "../settings/backgroundStore";
import { LEGACY_SETTINGS_KEY, PROFILES_KEY } from "../settings/settingsRecords";
import { isRecord } from "../settings/storage";
import { BG_FAVORITES_KEY } from "./bgFavorites";
import { DIR_BACKGROUNDS_KEY } from "./dirBackgrounds";

export const OLD_ID = "com.ormavel.app";
export const NEW_ID = "com.ormavel.mac";
export const KEYS = [PROFILES_KEY, DIR_BACKGROUNDS_KEY, BG_FAVORITES_KEY];

export function rewritePaths(text: string, oldId = OLD_ID, newId = NEW_ID): string {
  return text.split(oldId).join(newId);
}

/** The number of keys whose text was rewritten. */
export function movePathsInStore(storage: Storage, keys: readonly string[] = KEYS): number {
  let count = 0;
  for (const key of keys) {
    let text: string | null;
    try {
      text = storage.getItem(key);
    } catch {
      continue;
    }
    if (text === null || !text.includes(OLD_ID)) continue;
    const rewritten = rewritePaths(text);
    if (rewritten === text) continue;
    try {
      storage.setItem(key, rewritten);
    } catch {
      // left as it was; the next start tries again
    }
    count++;
  }
  return count;
}

export function moveBgPaths(): number {
  try {
    return movePathsInStore(localStorage);
  } catch {
    return 0;
  }
}

type Persist = (value: string) => Promise<string>;

/** Each inline picture of the list's records under `field` (inside `inner` when given) becomes a file. */
async function persistInline(records: unknown, field: string, persist: Persist, inner?: string): Promise<void> {
  if (!Array.isArray(records)) return;
  for (const record of records) {
    const holder = inner ? (isRecord(record) ? record[inner] : undefined) : record;
    if (!isRecord(holder)) continue;
    const value = holder[field];
    if (typeof value === "string" && value.startsWith("data:")) holder[field] = await persist(value);
  }
}

async function migrateKey(key: string, list: string, field: string, persist: Persist, inner?: string): Promise<void> {
  const text = localStorage.getItem(key);
  if (text === null || !text.includes("data:image")) return;
  const stored: unknown = JSON.parse(text);
  if (!isRecord(stored)) return;
  await persistInline(stored[list], field, persist, inner);
  localStorage.setItem(key, JSON.stringify(stored));
}

/** Never throws; an error ends the migration where it happened, steps already written stay. */
export async function migrateBackgroundStorage(persist: Persist = persistBackground): Promise<void> {
  try {
    const legacy = localStorage.getItem(LEGACY_SETTINGS_KEY);
    if (legacy !== null && legacy.length > 100_000 && localStorage.getItem(PROFILES_KEY) !== null) {
      localStorage.removeItem(LEGACY_SETTINGS_KEY);
    }
    await migrateKey(PROFILES_KEY, "profiles", "backgroundImage", persist, "settings");
    await migrateKey(DIR_BACKGROUNDS_KEY, "items", "backgroundImage", persist);
    await migrateKey(BG_FAVORITES_KEY, "items", "dataUrl", persist);
  } catch {
    // stored text that is not JSON: left for the stores' own checks
  }
}
