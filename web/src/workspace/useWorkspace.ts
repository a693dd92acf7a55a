// A window's tabs and panes, the facts kept about each pane, and the operations that change them.
import { useMemo, useRef, useState } from "react";
import * as profiles from "../settings/profileStore";
import type { EffectiveSettings, ProfileSettings } from "../settings/settingsRecords";
import type { SettingsState } from "../settings/useSettings";
import type { TerminalController } from "../terminal/terminalController";
import type { Direction, SplitDir } from "./layoutTree";
import * as layout from "./workspaceLayout";
import { activeTab, type Change, type ProfileContext, type Tab, type WorkspaceLayout } from "./workspaceLayout";

/** Facts about panes beside the trees; entries of closed panes simply stay unread. */
export interface PaneFacts {
  paneTitles: ReadonlyMap<number, string>;
  paneCwds: ReadonlyMap<number, string>;
  exitedPanes: ReadonlySet<number>;
  paneProfiles: ReadonlyMap<number, string>;
}

interface WorkspaceState {
  layout: WorkspaceLayout;
  facts: PaneFacts;
}

const withEntry = <K, V>(map: ReadonlyMap<K, V>, key: K, value: V) => new Map(map).set(key, value);

function profileContext(settings: SettingsState, facts: PaneFacts): ProfileContext {
  const store = settings.profileStore;
  return {
    activeProfileId: store.activeId,
    firstProfileId: profiles.firstProfileId(store),
    profileExists: (id) => store.profiles.some((p) => p.id === id),
    profileOfPane: (paneId) => facts.paneProfiles.get(paneId),
    startFolder: (id) => store.profiles.find((p) => p.id === id)?.settings.cwd,
  };
}

/** Panes an operation created get their profile and, when it has one, their start folder. */
function withCreated(facts: PaneFacts, created: Change["created"]): PaneFacts {
  if (created.length === 0) return facts;
  const paneProfiles = new Map(facts.paneProfiles);
  const paneCwds = new Map(facts.paneCwds);
  for (const pane of created) {
    paneProfiles.set(pane.id, pane.profileId);
    if (pane.folder) paneCwds.set(pane.id, pane.folder);
  }
  return { ...facts, paneProfiles, paneCwds };
}

export function useWorkspace(settings: SettingsState) {
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const [state, setState] = useState<WorkspaceState>(() => {
    const empty: PaneFacts = { paneTitles: new Map(), paneCwds: new Map(), exitedPanes: new Set(), paneProfiles: new Map() };
    const first = layout.initialLayout(profileContext(settings, empty));
    return { layout: first.layout, facts: withCreated(empty, first.created) };
  });
  const stateRef = useRef(state);
  const controllers = useRef(new Map<number, TerminalController>());

  const operations = useMemo(() => {
    const commit = (next: WorkspaceState) => {
      stateRef.current = next;
      setState(next);
    };
    const changeLayout = (op: (l: WorkspaceLayout) => WorkspaceLayout) => {
      const now = stateRef.current;
      const next = op(now.layout);
      if (next !== now.layout) commit({ ...now, layout: next });
    };
    const changeWithPanes = (op: (l: WorkspaceLayout, ctx: ProfileContext) => Change) => {
      const now = stateRef.current;
      const { layout: next, created } = op(now.layout, profileContext(settingsRef.current, now.facts));
      if (next !== now.layout) commit({ layout: next, facts: withCreated(now.facts, created) });
    };
    const changeFacts = (op: (f: PaneFacts) => PaneFacts) => commit({ ...stateRef.current, facts: op(stateRef.current.facts) });

    return {
      addTab: (folder?: string, profileId?: string) => changeWithPanes((l, c) => layout.addTab(l, c, folder, profileId)),
      closeTab: (tabId: number) => changeWithPanes((l, c) => layout.closeTab(l, c, tabId)),
      setActiveTabId: (tabId: number) =>
        changeLayout((l) => (l.tabs.some((t) => t.id === tabId) && l.activeTabId !== tabId ? { ...l, activeTabId: tabId } : l)),
      splitActivePane: (dir: SplitDir, profileId?: string) =>
        changeWithPanes((l, c) => layout.splitActivePane(l, c, dir, profileId)),
      setActivePane: (tabId: number, paneId: number) => changeLayout((l) => layout.setActivePane(l, tabId, paneId)),
      closePane: (tabId: number, paneId: number) => changeWithPanes((l, c) => layout.closePane(l, c, tabId, paneId)),
      closeActivePane: () => changeWithPanes(layout.closeActivePane),
      resizePane: (tabId: number, path: string, ratio: number) => changeLayout((l) => layout.resizePane(l, tabId, path, ratio)),
      focusPaneDir: (dir: Direction) => changeLayout((l) => layout.focusPaneDir(l, dir)),
      toggleZoomPane: (tabId: number, paneId: number) => changeLayout((l) => layout.toggleZoomPane(l, tabId, paneId)),
      toggleZoomActivePane: () => changeLayout(layout.toggleZoomActivePane),

      setPaneTitle: (paneId: number, title: string) =>
        changeFacts((f) => {
          const paneTitles = new Map(f.paneTitles);
          if (title.trim()) paneTitles.set(paneId, title.trim());
          else paneTitles.delete(paneId);
          return { ...f, paneTitles };
        }),
      handlePaneCwd: (paneId: number, folder: string) =>
        changeFacts((f) => ({ ...f, paneCwds: withEntry(f.paneCwds, paneId, folder) })),
      markPaneExited: (paneId: number) => changeFacts((f) => ({ ...f, exitedPanes: new Set(f.exitedPanes).add(paneId) })),
      handleControllerChange: (paneId: number, controller: TerminalController | null) => {
        if (controller) controllers.current.set(paneId, controller);
        else controllers.current.delete(paneId);
      },
      activeController: () => controllers.current.get(activeTab(stateRef.current.layout).activePane),
    };
  }, []);

  const { profileStore, appPrefs } = settings;
  const paneProfileId = (paneId: number) => state.facts.paneProfiles.get(paneId) ?? profileStore.activeId;
  const paneSettingsOf = (paneId: number): ProfileSettings =>
    profileStore.profiles.find((p) => p.id === paneProfileId(paneId))?.settings ?? settings.settings;

  return {
    ...state,
    ...operations,
    paneProfileId,
    paneSettingsOf,
    /** The pane's profile settings with the app-wide font size filled in. */
    paneEffectiveSettings: (paneId: number): EffectiveSettings => profiles.effectiveSettings(paneSettingsOf(paneId), appPrefs),
    tabIcon: (tab: Tab) => profiles.profileIcon(profileStore, paneProfileId(tab.activePane)),
  };
}

export type Workspace = ReturnType<typeof useWorkspace>;
