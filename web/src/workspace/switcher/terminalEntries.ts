// The window's terminals as the switcher and the palettes list them: tab by tab, panes in leaf order.
import type { PaneLink } from "../../claude/sessionLinks";
import { themeOf } from "../../settings/themes";
import type { Profile } from "../../settings/settingsRecords";
import { leafIds, leafRects, type Rect } from "../layoutTree";
import type { PaneActivity } from "../titlebar/activity";
import type { Tab } from "../workspaceLayout";
import { shownProfileName } from "../../settings/profileStore";

/** How a pane's tile looks: its profile's background colour, image and dimming. */
export interface PaneLook {
  color: string;
  image: string;
  dim: number;
}

export interface TerminalEntry extends PaneLink {
  tabId: number;
  paneId: number;
  tabLabel: string;
  tabIcon: string;
  paneTitle: string;
  icon: string;
  profileName: string;
  profileId: string;
  activity: PaneActivity;
  look: PaneLook;
  rect: Rect;
}

/** A run of consecutive entries of one tab, with the entries' positions. */
export interface TabGroup {
  tabId: number;
  label: string;
  icon: string;
  indexes: number[];
}

export interface EntrySource {
  tabs: readonly Tab[];
  tabLabel(tab: Tab): string;
  tabIcon(tab: Tab): string;
  paneTitles: ReadonlyMap<number, string>;
  profileIdOf(paneId: number): string;
  profiles: readonly Profile[];
  activityOf(paneId: number): PaneActivity | undefined;
  linkOf(paneId: number): PaneLink;
}

const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/;
const UNIT: Rect = { x: 0, y: 0, w: 1, h: 1 };

export function paneLook(profile: Profile | undefined): PaneLook {
  const settings = profile?.settings;
  const own = settings?.backgroundColor ?? "";
  return {
    color: HEX_COLOUR.test(own) ? own : themeOf(settings?.themeName ?? "").background,
    image: settings?.backgroundImage ?? "",
    dim: settings?.backgroundDim ?? 0,
  };
}

export function terminalEntries(source: EntrySource): TerminalEntry[] {
  return source.tabs.flatMap((tab) => {
    const rects = leafRects(tab.root);
    const tabLabel = source.tabLabel(tab);
    const tabIcon = source.tabIcon(tab);
    return leafIds(tab.root).map((paneId) => {
      const profileId = source.profileIdOf(paneId);
      const profile = source.profiles.find((p) => p.id === profileId);
      return {
        tabId: tab.id,
        paneId,
        tabLabel,
        tabIcon,
        paneTitle: source.paneTitles.get(paneId) ?? "",
        icon: profile?.settings.icon.trim() ?? "",
        profileName: shownProfileName(profile?.name.trim() ?? ""),
        profileId,
        activity: source.activityOf(paneId) ?? "idle",
        ...source.linkOf(paneId),
        look: paneLook(profile),
        rect: rects.get(paneId) ?? UNIT,
      };
    });
  });
}

export function tabGroups(entries: readonly TerminalEntry[]): TabGroup[] {
  const groups: TabGroup[] = [];
  entries.forEach((entry, index) => {
    const last = groups.at(-1);
    if (last && last.tabId === entry.tabId) last.indexes.push(index);
    else groups.push({ tabId: entry.tabId, label: entry.tabLabel, icon: entry.tabIcon, indexes: [index] });
  });
  return groups;
}
