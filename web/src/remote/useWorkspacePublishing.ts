// What a workspace window publishes for phones, read from its workspace and settings.
import { useMemo } from "react";
import type { Profile } from "../settings/settingsRecords";
import { leafIds } from "../workspace/layoutTree";
import type { Workspace } from "../workspace/useWorkspace";
import { activeTab, type Tab } from "../workspace/workspaceLayout";
import { paneLook } from "./paneLook";
import { usePublishing } from "./usePublishing";

export interface WorkspacePublishing {
  workspace: Workspace;
  tabLabel(tab: Tab): string;
  profiles: readonly Profile[];
  /** The background that applies to the pane: its folder's, else its profile's. */
  paneBackground(paneId: number, profileBackground: string): string;
  isMainWindow: boolean;
}

export function useWorkspacePublishing({ workspace, tabLabel, profiles, paneBackground, isMainWindow }: WorkspacePublishing): void {
  const { facts } = workspace;
  const entries = useMemo(() => profiles.map(({ id, name, settings }) => ({ id, name, icon: settings.icon })), [profiles]);
  usePublishing({
    entries: workspace.layout.tabs.flatMap((tab, tabIndex) =>
      leafIds(tab.root).map((paneId) => ({
        paneId,
        ptyId: workspace.paneController(paneId)?.ptyId() ?? null,
        paneTitle: facts.paneTitles.get(paneId) ?? "",
        tabLabel: tabLabel(tab),
        tabIndex,
        running: facts.runningPanes.has(paneId),
      })),
    ),
    focusedPaneId: activeTab(workspace.layout).activePane,
    iconOf: (paneId) => workspace.paneSettingsOf(paneId).icon,
    profileIdOf: workspace.paneProfileId,
    profiles: entries,
    controllerOf: workspace.paneController,
    lookOf: (paneId) => {
      const settings = workspace.paneSettingsOf(paneId);
      return paneLook(settings, paneBackground(paneId, settings.backgroundImage));
    },
    addTab: (profileId) => workspace.addTab(undefined, profileId),
    setPaneProfile: workspace.setPaneProfile,
    isMainWindow,
  });
}
