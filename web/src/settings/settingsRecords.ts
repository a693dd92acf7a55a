// The two records of the user's preferences, their defaults, the checks their stored fields pass,
// and their storage keys.
import { isFlag, isNonEmptyText, isNumberIn, isOneOf, isText, orNull, type FieldChecks } from "./fieldChecks";
import { FONT_PRESETS } from "./fontChoices";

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
  fontFamily: FONT_PRESETS[0],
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

const isFontSize = isNumberIn(8, 40);
const isWeight = isNumberIn(100, 900);
const isFraction = isNumberIn(0, 1);

export const PROFILE_SETTINGS_CHECKS: FieldChecks<ProfileSettings> = {
  fontSize: orNull(isFontSize),
  fontFamily: isNonEmptyText,
  fontWeight: isWeight,
  fontWeightBold: isWeight,
  // The terminal refuses a line height below 1.
  lineHeight: isNumberIn(1, 4),
  themeName: isText,
  backgroundColor: isText,
  opacity: isFraction,
  backgroundImage: isText,
  backgroundDim: isFraction,
  icon: isText,
  cwd: isText,
  inactiveDim: isFraction,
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
  /** How large one profile's log of one day may grow, in MiB. */
  logDayLimitMiB: number;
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
  logDayLimitMiB: 256,
  persistentTerminals: false,
};

export const APP_PREFS_CHECKS: FieldChecks<AppPrefs> = {
  fontSize: isFontSize,
  focusFollowsMouse: isFlag,
  swipeSwitchesTabs: isFlag,
  swipeZoomsPane: isFlag,
  aiInputMode: isOneOf("bar", "palette"),
  aiProvider: isOneOf("ollama", "claude", "proxy"),
  ollamaBaseUrl: isNonEmptyText,
  ollamaModel: isNonEmptyText,
  claudeModel: isNonEmptyText,
  tabTitleFormat: isOneOf("tail", "two", "full", "custom"),
  tabTitleTemplate: isText,
  appIcon: isOneOf("default", "phoenix"),
  switcherLayout: isOneOf("grid", "list"),
  voiceModel: isOneOf("fast", "standard", "accurate"),
  profileSort: isOneOf("manual", "created", "name"),
  settingsTab: isText,
  logKeepDays: isNumberIn(0, Number.MAX_SAFE_INTEGER),
  logDayLimitMiB: isNumberIn(1, 1 << 20),
  persistentTerminals: isFlag,
};
