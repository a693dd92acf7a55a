// Terminal profiles: loading with the migrations of older stored forms, and the operations on the store.
import { currentLanguage, L, Lf } from "../i18n/language";
import { checkedRecord } from "./fieldChecks";
import { firstFamily } from "./fontChoices";
import {
  APP_PREFS_KEY,
  DEFAULT_PROFILE_SETTINGS,
  FONT_SIZE_SCOPE_KEY,
  LEGACY_SETTINGS_KEY,
  PROFILE_SETTINGS_CHECKS,
  PROFILES_KEY,
  type AppPrefs,
  type EffectiveSettings,
  type Profile,
  type ProfileSettings,
  type ProfileStore,
} from "./settingsRecords";
import { isRecord, readStoredJson, writeStored, writeStoredJson } from "./storage";

const DEFAULT_APP_FONT_SIZE = 13;

export function newProfileId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `p-${Date.now().toString(36)}-${Math.floor(Math.random() * 1_000_000_000).toString(36)}`;
}

/** The defaults overlaid with the valid fields of a stored settings object. */
export function withDefaults(stored: unknown): ProfileSettings {
  const settings = checkedRecord(DEFAULT_PROFILE_SETTINGS, PROFILE_SETTINGS_CHECKS, stored);
  // Menlo, the default of earlier versions, is not on Linux: the browser would put any font there.
  return firstFamily(settings.fontFamily) === "Menlo" ? { ...settings, fontFamily: DEFAULT_PROFILE_SETTINGS.fontFamily } : settings;
}

// The names the program gives profiles; stored as they are, so a user's own name is never taken for one.
const DEFAULT_NAME = "既定";
const UNTITLED_NAME = "無題";

/** A profile's name as the page shows it: the program's own names in the page's language. */
export function shownProfileName(name: string): string {
  if (name === DEFAULT_NAME) return L("既定", "Default");
  if (name === UNTITLED_NAME) return L("無題", "Untitled");
  return name;
}

function storedProfiles(raw: unknown): Profile[] {
  const list = isRecord(raw) && Array.isArray(raw.profiles) ? raw.profiles : [];
  return list.flatMap((entry: unknown, index: number): Profile[] => {
    if (!isRecord(entry) || typeof entry.id !== "string") return [];
    const name = typeof entry.name === "string" && entry.name.trim() ? entry.name : UNTITLED_NAME;
    const createdAt = typeof entry.createdAt === "number" && Number.isFinite(entry.createdAt) ? entry.createdAt : index;
    return [{ id: entry.id, name, settings: withDefaults(entry.settings), createdAt }];
  });
}

function freshStore(): ProfileStore {
  const profile: Profile = {
    id: newProfileId(),
    name: DEFAULT_NAME,
    settings: withDefaults(readStoredJson(LEGACY_SETTINGS_KEY)),
    createdAt: Date.now(),
  };
  return { profiles: [profile], activeId: profile.id };
}

/** True when the flag is set, and also when it cannot be read (the migration is then left alone). */
function fontSizeScopeDone(): boolean {
  try {
    return localStorage.getItem(FONT_SIZE_SCOPE_KEY) !== null;
  } catch {
    return true;
  }
}

/** The font size becomes app-wide: profiles that used the active size fall back to it. */
function migrateFontSizeScope(store: ProfileStore): ProfileStore {
  if (fontSizeScopeDone()) return store;
  const source = store.profiles.find((p) => p.id === store.activeId) ?? store.profiles[0];
  const size = source.settings.fontSize ?? DEFAULT_APP_FONT_SIZE;
  const profiles = store.profiles.map((p) =>
    p.settings.fontSize === size ? { ...p, settings: { ...p.settings, fontSize: null } } : p,
  );
  const prefs = readStoredJson(APP_PREFS_KEY);
  writeStoredJson(APP_PREFS_KEY, { ...(isRecord(prefs) ? prefs : {}), fontSize: size });
  const migrated = { ...store, profiles };
  writeStoredJson(PROFILES_KEY, migrated);
  writeStored(FONT_SIZE_SCOPE_KEY, "1");
  return migrated;
}

/** Reads the store once per window; an unusable store starts over with one profile. */
export function loadProfileStore(): ProfileStore {
  const raw = readStoredJson(PROFILES_KEY);
  const profiles = storedProfiles(raw);
  let store: ProfileStore;
  if (profiles.length > 0) {
    const stored = isRecord(raw) ? raw.activeId : undefined;
    const activeId = profiles.some((p) => p.id === stored) ? (stored as string) : profiles[0].id;
    store = { profiles, activeId };
  } else {
    store = freshStore();
  }
  return migrateFontSizeScope(store);
}

export function saveProfileStore(store: ProfileStore): void {
  writeStoredJson(PROFILES_KEY, store);
}

/** The stored store's active profile settings, read without migrating anything; null when unusable. */
export function storedActiveSettings(): Record<string, unknown> | null {
  const raw = readStoredJson(PROFILES_KEY);
  if (!isRecord(raw) || !Array.isArray(raw.profiles)) return null;
  const entries = raw.profiles.filter(isRecord);
  const active = entries.find((p) => p.id === raw.activeId) ?? entries[0];
  return active && isRecord(active.settings) ? active.settings : null;
}

export function activeProfile(store: ProfileStore): Profile | undefined {
  return store.profiles.find((p) => p.id === store.activeId);
}

export function firstProfileId(store: ProfileStore): string {
  return store.profiles[0]?.id ?? store.activeId;
}

export function profileName(store: ProfileStore, id: string): string {
  return store.profiles.find((p) => p.id === id)?.name.trim() ?? "";
}

export function profileIcon(store: ProfileStore, id: string): string {
  return store.profiles.find((p) => p.id === id)?.settings.icon.trim() ?? "";
}

export function effectiveSettings(settings: ProfileSettings, prefs: Pick<AppPrefs, "fontSize">): EffectiveSettings {
  return { ...settings, fontSize: settings.fontSize ?? prefs.fontSize };
}

export function switchProfile(store: ProfileStore, id: string): ProfileStore {
  if (id === store.activeId || !store.profiles.some((p) => p.id === id)) return store;
  return { ...store, activeId: id };
}

export function addProfile(store: ProfileStore, copy: boolean, id = newProfileId(), now = Date.now()): ProfileStore {
  const active = activeProfile(store);
  const settings = copy && active ? { ...active.settings } : { ...DEFAULT_PROFILE_SETTINGS };
  const name = copy
    ? Lf("%@ のコピー", "%@ copy", active?.name ?? "")
    : Lf("プロファイル %d", "Profile %d", store.profiles.length + 1);
  return { profiles: [...store.profiles, { id, name, settings, createdAt: now }], activeId: id };
}

export function renameProfile(store: ProfileStore, id: string, name: string): ProfileStore {
  if (!store.profiles.some((p) => p.id === id)) return store;
  return { ...store, profiles: store.profiles.map((p) => (p.id === id ? { ...p, name } : p)) };
}

export function deleteProfile(store: ProfileStore, id: string): ProfileStore {
  if (store.profiles.length <= 1 || !store.profiles.some((p) => p.id === id)) return store;
  const profiles = store.profiles.filter((p) => p.id !== id);
  return { profiles, activeId: store.activeId === id ? profiles[0].id : store.activeId };
}

export function reorderProfile(store: ProfileStore, fromId: string, toId: string): ProfileStore {
  const from = store.profiles.findIndex((p) => p.id === fromId);
  const to = store.profiles.findIndex((p) => p.id === toId);
  if (fromId === toId || from < 0 || to < 0) return store;
  const profiles = [...store.profiles];
  const [moved] = profiles.splice(from, 1);
  profiles.splice(to, 0, moved);
  return { ...store, profiles };
}

export function updateProfileSettings(store: ProfileStore, id: string, patch: Partial<ProfileSettings>): ProfileStore {
  if (!store.profiles.some((p) => p.id === id)) return store;
  return {
    ...store,
    profiles: store.profiles.map((p) => (p.id === id ? { ...p, settings: { ...p.settings, ...patch } } : p)),
  };
}

function nameCollator(lang: string): Intl.Collator {
  const options: Intl.CollatorOptions = { numeric: true, sensitivity: "base" };
  try {
    return new Intl.Collator(lang, options);
  } catch {
    return new Intl.Collator(undefined, options);
  }
}

export function profilesInDisplayOrder(
  profiles: readonly Profile[],
  sort: AppPrefs["profileSort"],
  lang = currentLanguage(),
): Profile[] {
  if (sort === "created") return [...profiles].sort((a, b) => a.createdAt - b.createdAt);
  if (sort === "name") {
    const collator = nameCollator(lang);
    return [...profiles].sort((a, b) => collator.compare(a.name, b.name) || a.createdAt - b.createdAt);
  }
  return [...profiles];
}
