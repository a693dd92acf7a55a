// The settings dialog's tabs: their ids in order, labels and icons, and the stored last open tab.
import { Bell, CircleUserRound, Keyboard, Palette, ScrollText, Settings, Sparkles, Type, type LucideIcon } from "lucide-react";
import type { ReactElement } from "react";

export const SETTINGS_TAB_IDS = ["general", "notify", "profile", "appearance", "text", "keys", "ai", "logs"] as const;
export type SettingsTabId = (typeof SETTINGS_TAB_IDS)[number];

export const TAB_LABELS: Readonly<Record<SettingsTabId, readonly [ja: string, en: string]>> = {
  general: ["一般", "General"],
  notify: ["通知", "Notifications"],
  profile: ["プロファイル", "Profiles"],
  appearance: ["外観", "Appearance"],
  text: ["テキスト", "Text"],
  keys: ["キー", "Keys"],
  ai: ["AI", "AI"],
  logs: ["記録", "Logs"],
};

const icon = (Icon: LucideIcon): ReactElement => <Icon size={19} strokeWidth={1.7} aria-hidden="true" />;

export const TAB_ICONS: Readonly<Record<SettingsTabId, ReactElement>> = {
  general: icon(Settings),
  notify: icon(Bell),
  profile: icon(CircleUserRound),
  appearance: icon(Palette),
  text: icon(Type),
  keys: icon(Keyboard),
  ai: icon(Sparkles),
  logs: icon(ScrollText),
};

/** The stored tab when it is one of the dialog's, else "general". */
export function savedSettingsTab(id: unknown): SettingsTabId {
  return SETTINGS_TAB_IDS.find((tab) => tab === id) ?? "general";
}
