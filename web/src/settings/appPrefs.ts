// App-wide preferences: loading, with the one-time completion from fields that profiles used to hold.
import { storedActiveSettings } from "./profileStore";
import { checkedRecord, isNonEmptyText, type FieldCheck } from "./fieldChecks";
import { APP_PREFS_CHECKS, APP_PREFS_KEY, DEFAULT_APP_PREFS, type AppPrefs } from "./settingsRecords";
import { isRecord, readStored, writeStoredJson } from "./storage";

const checked = (stored: object): AppPrefs => checkedRecord(DEFAULT_APP_PREFS, APP_PREFS_CHECKS, stored);

/** Preferences that profiles held before they became app-wide, each taken only when valid. */
const FROM_PROFILE: { [K in keyof AppPrefs]?: FieldCheck } = {
  fontSize: APP_PREFS_CHECKS.fontSize,
  focusFollowsMouse: APP_PREFS_CHECKS.focusFollowsMouse,
  aiInputMode: APP_PREFS_CHECKS.aiInputMode,
  aiProvider: APP_PREFS_CHECKS.aiProvider,
  ollamaBaseUrl: isNonEmptyText,
  ollamaModel: isNonEmptyText,
  claudeModel: isNonEmptyText,
  tabTitleFormat: APP_PREFS_CHECKS.tabTitleFormat,
  tabTitleTemplate: isNonEmptyText,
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
      return checked(stored);
    }
    const completed = checked({ ...fieldsFromActiveProfile(), ...stored });
    writeStoredJson(APP_PREFS_KEY, completed);
    return completed;
  } catch {
    return { ...DEFAULT_APP_PREFS };
  }
}

export function saveAppPrefs(prefs: AppPrefs): void {
  writeStoredJson(APP_PREFS_KEY, prefs);
}
