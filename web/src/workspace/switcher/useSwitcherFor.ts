// The workspace's switcher: its terminals, where the window is now, and what choosing one does.
import type { PaneLink } from "../../claude/sessionLinks";
import type { SettingsState } from "../../settings/useSettings";
import type { Bindings } from "../keybindings";
import { suspendFocusFollow } from "../paneFrame/focusFollow";
import type { PaneActivity } from "../titlebar/activity";
import type { Workspace } from "../useWorkspace";
import { activeTab, type Tab } from "../workspaceLayout";
import { holdKeyOf } from "./switcherSteps";
import { terminalEntries, type TerminalEntry } from "./terminalEntries";
import { useSwitcher } from "./useSwitcher";

export interface SwitcherInputs {
  workspace: Workspace;
  tabLabel(tab: Tab): string;
  activity: ReadonlyMap<number, PaneActivity>;
  settings: SettingsState;
  bindings: Bindings;
  linkOf(paneId: number): PaneLink;
}

/** Choosing a terminal: the pane under the pointer keeps still until the pointer leaves a pane. */
export function jumpTo(workspace: Pick<Workspace, "setActivePane">, entry: Pick<TerminalEntry, "tabId" | "paneId">): void {
  suspendFocusFollow();
  workspace.setActivePane(entry.tabId, entry.paneId);
}

export function windowTerminals({ workspace, tabLabel, activity, settings, linkOf }: Omit<SwitcherInputs, "bindings">): TerminalEntry[] {
  return terminalEntries({
    tabs: workspace.layout.tabs,
    tabLabel,
    tabIcon: workspace.tabIcon,
    paneTitles: workspace.facts.paneTitles,
    profileIdOf: workspace.paneProfileId,
    profiles: settings.profileStore.profiles,
    activityOf: (paneId) => activity.get(paneId),
    linkOf,
  });
}

export function useSwitcherFor(inputs: SwitcherInputs) {
  const { workspace, settings, bindings } = inputs;
  const entries = windowTerminals(inputs);
  const active = activeTab(workspace.layout);
  const holdKey = holdKeyOf(bindings.terminal_next ?? "");
  const layout = settings.appPrefs.switcherLayout;
  const controller = useSwitcher({
    entries,
    current: entries.findIndex((e) => e.tabId === active.id && e.paneId === active.activePane),
    choose: (entry) => jumpTo(workspace, entry),
    holdKey,
    layout,
  });
  return { controller, view: { switcher: controller, entries, layout, holdKey, swapPanes: workspace.swapPanes } };
}
