// App-wide preferences: loading, with the one-time completion from fields that profiles used to hold.
import { storedActiveSettings } from "./profileStore";
import { APP_PREFS_KEY, DEFAULT_APP_PREFS, type AppPrefs } from "./settingsRecords";
import { isRecord, readStored, writeStoredJson } from "./storage";

const oneOf =
  <T extends string>(...values: T[]) =>
  (v: unknown): v is T =>
    typeof v === "string" && (values as string[]).includes(v);
const nonEmptyText = (v: unknown): v is string => typeof v === "string" && v !== "";

/** Preferences that profiles held before they became app-wide, each taken only when valid. */
const FROM_PROFILE: { [K in keyof AppPrefs]?: (v: unknown) => boolean } = {
  fontSize: (v) => typeof v === "number",
  focusFollowsMouse: (v) => typeof v === "boolean",
  aiInputMode: oneOf("bar", "palette"),
  aiProvider: oneOf("ollama", "claude", "proxy"),
  ollamaBaseUrl: nonEmptyText,
  ollamaModel: nonEmptyText,
  claudeModel: nonEmptyText,
  tabTitleFormat: oneOf("tail", "two", "full", "custom"),
  tabTitleTemplate: nonEmptyText,
};

function fieldsFromActiveProfile(): Partial<AppPrefs> {
  const settings = storedActiveSettings();
  if (!settings) return {};
  const taken: Record<string, unknown> = {};
  for (const [field, valid] of Object.entries(FROM_PROFILE)) {
    if (valid(settings[field])) taken[field] = settings[field];
  }
  // A model that was dropped from the offered list.
  if (taken.ollamaModel === "gemma3:12b") taken.ollamaModel = "qwen3-coder:30b";
  return taken as Partial<AppPrefs>;
}

export function loadAppPrefs(): AppPrefs {
  try {
    const text = readStored(APP_PREFS_KEY);
    const stored: unknown = text === null ? {} : JSON.parse(text);
    if (!isRecord(stored)) return { ...DEFAULT_APP_PREFS };
    if (Object.keys(DEFAULT_APP_PREFS).every((field) => field in stored)) {
      return { ...DEFAULT_APP_PREFS, ...stored } as AppPrefs;
    }
    const completed = { ...DEFAULT_APP_PREFS, ...fieldsFromActiveProfile(), ...stored } as AppPrefs;
    writeStoredJson(APP_PREFS_KEY, completed);
    return completed;
  } catch {
    return { ...DEFAULT_APP_PREFS };
  }
}

export function saveAppPrefs(prefs: AppPrefs): void {
  writeStoredJson(APP_PREFS_KEY, prefs);
}
