// The two records of the user's preferences, their defaults and their storage keys.

export const PROFILES_KEY = "ormavel.profiles.v1";
export const APP_PREFS_KEY = "ormavel.app-prefs.v1";
export const LEGACY_SETTINGS_KEY = "ormavel.settings.v1";
export const FONT_SIZE_SCOPE_KEY = "ormavel.font-size-scope.v1";

/** A profile's terminal settings; every field is present after loading. */
export interface ProfileSettings {
  /** Points; null uses the app-wide size. */
  fontSize: number | null;
  fontFamily: string;
  fontWeight: number;
  fontWeightBold: number;
  lineHeight: number;
  themeName: string;
  /** "#rrggbb" over the theme's background, or empty. */
  backgroundColor: string;
  opacity: number;
  backgroundImage: string;
  backgroundDim: number;
  icon: string;
  /** Start folder of new panes; empty is the home folder. */
  cwd: string;
  inactiveDim: number;
}

export const DEFAULT_PROFILE_SETTINGS: Readonly<ProfileSettings> = {
  fontSize: null,
  fontFamily: 'Menlo, "SF Mono", "JetBrains Mono", "Hack Nerd Font", monospace',
  fontWeight: 400,
  fontWeightBold: 700,
  lineHeight: 1.2,
  themeName: "tokyo-night",
  backgroundColor: "",
  opacity: 1,
  backgroundImage: "",
  backgroundDim: 0.35,
  icon: "",
  cwd: "",
  inactiveDim: 0.3,
};

/** Profile settings with the font size resolved. */
export type EffectiveSettings = Omit<ProfileSettings, "fontSize"> & { fontSize: number };

export interface Profile {
  id: string;
  name: string;
  settings: ProfileSettings;
  createdAt: number;
}

export interface ProfileStore {
  /** In the user's order; never empty. */
  profiles: Profile[];
  activeId: string;
}

export interface AppPrefs {
  fontSize: number;
  focusFollowsMouse: boolean;
  swipeSwitchesTabs: boolean;
  swipeZoomsPane: boolean;
  aiInputMode: "bar" | "palette";
  aiProvider: "ollama" | "claude" | "proxy";
  ollamaBaseUrl: string;
  ollamaModel: string;
  claudeModel: string;
  tabTitleFormat: "tail" | "two" | "full" | "custom";
  tabTitleTemplate: string;
  appIcon: "default" | "phoenix";
  switcherLayout: "grid" | "list";
  voiceModel: "fast" | "standard" | "accurate";
  profileSort: "manual" | "created" | "name";
  settingsTab: string;
  logKeepDays: number;
  persistentTerminals: boolean;
}

export const DEFAULT_APP_PREFS: Readonly<AppPrefs> = {
  fontSize: 13,
  focusFollowsMouse: false,
  swipeSwitchesTabs: true,
  swipeZoomsPane: true,
  aiInputMode: "bar",
  aiProvider: "ollama",
  ollamaBaseUrl: "http://localhost:11434",
  ollamaModel: "qwen2.5-coder:7b",
  claudeModel: "claude-sonnet-4-6",
  tabTitleFormat: "tail",
  tabTitleTemplate: "{index}: {dir}",
  appIcon: "default",
  switcherLayout: "grid",
  voiceModel: "standard",
  profileSort: "manual",
  settingsTab: "general",
  logKeepDays: 30,
  persistentTerminals: false,
};
