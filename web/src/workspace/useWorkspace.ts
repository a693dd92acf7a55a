// A window's tabs and panes, the facts kept about each pane, and the operations that change them.
import { useMemo, useRef, useState } from "react";
import { windowLabel } from "../bridge";
import * as profiles from "../settings/profileStore";
import type { EffectiveSettings, ProfileSettings } from "../settings/settingsRecords";
import type { SettingsState } from "../settings/useSettings";
import type { TerminalController } from "../terminal/terminalController";
import { changeFolderCommand, comparableFolder } from "./folders";
import type { Direction, Side, SplitDir } from "./layoutTree";
import { readDefaultArrangementTabs } from "./arrangements/arrangementStore";
import { runningPrograms, type ForegroundCommands, type RunningPrograms } from "./running";
import { readSavedSession, rebuildSavedTabs, restoredLayout, type StoredTab, type WorkRecord } from "./savedSession";
import * as layout from "./workspaceLayout";
import { activeTab, type Change, type ProfileContext, type Tab, type WorkspaceLayout } from "./workspaceLayout";

/** Facts about panes beside the trees; entries of closed panes simply stay unread. */
export interface PaneFacts {
  paneTitles: ReadonlyMap<number, string>;
  paneCwds: ReadonlyMap<number, string>;
  exitedPanes: ReadonlySet<number>;
  runningPanes: ReadonlySet<number>;
  paneProfiles: ReadonlyMap<number, string>;
  /** Raised by a respawn: the pane's terminal is rebuilt with a new session. */
  paneGen: ReadonlyMap<number, number>;
}

/** A profile switch that needs a new session in another folder, waiting for the user's answer. */
export interface PendingProfileMove {
  paneId: number;
  profileId: string;
  dir: string;
  profileName: string;
}

/** A command for a pane that is still running one, waiting for the user's answer. */
export interface PendingBusyRun {
  command: string;
  paneId: number;
}

interface WorkspaceState {
  layout: WorkspaceLayout;
  facts: PaneFacts;
  /** The work record of each pane that runs a program worth resuming. */
  paneWork: ReadonlyMap<number, WorkRecord>;
  pendingProfileMove: PendingProfileMove | null;
  pendingBusyRun: PendingBusyRun | null;
}

/** What became of a text sent to a pane. */
export type SendOutcome = "sent" | "cancelled" | "gone";

/** The pause between the interrupt and the command of a confirmed busy run. */
const BUSY_RUN_DELAY_MS = 250;

const withEntry = <K, V>(map: ReadonlyMap<K, V>, key: K, value: V) => new Map(map).set(key, value);
const withMember = <T>(set: ReadonlySet<T>, value: T) => new Set(set).add(value);
function without<T>(set: ReadonlySet<T>, value: T): ReadonlySet<T> {
  if (!set.has(value)) return set;
  const next = new Set(set);
  next.delete(value);
  return next;
}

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

/** `foregroundCommands` asks the core what each terminal runs (the bridge unless a test says otherwise). */
export function useWorkspace(settings: SettingsState, foregroundCommands?: ForegroundCommands) {
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const [state, setState] = useState<WorkspaceState>(() => {
    const empty: PaneFacts = {
      paneTitles: new Map(),
      paneCwds: new Map(),
      exitedPanes: new Set(),
      runningPanes: new Set(),
      paneProfiles: new Map(),
      paneGen: new Map(),
    };
    // The main window takes up its saved tabs, whose panes keep their sessions and work records;
    // without them, the arrangement marked for launch.
    const ctx = profileContext(settings, empty);
    const isMain = windowLabel() === "main";
    const saved = isMain ? readSavedSession() : [];
    const marked = isMain && saved.length === 0 ? readDefaultArrangementTabs() : [];
    const first =
      saved.length > 0
        ? rebuildSavedTabs(saved, ctx)
        : marked.length > 0
          ? { ...rebuildSavedTabs(marked, ctx), work: new Map<number, WorkRecord>() }
          : { ...layout.initialLayout(ctx), work: new Map<number, WorkRecord>() };
    return {
      layout: first.layout,
      facts: withCreated(empty, first.created),
      paneWork: first.work,
      pendingProfileMove: null,
      pendingBusyRun: null,
    };
  });
  /** The work records rebuilt with the saved session, which a restart offers to resume. */
  const [initialWork] = useState<ReadonlyMap<number, WorkRecord>>(() => state.paneWork);
  const stateRef = useRef(state);
  const controllers = useRef(new Map<number, TerminalController>());
  const respawnCwds = useRef(new Map<number, string>());
  const busyRunAnswer = useRef<((outcome: SendOutcome) => void) | null>(null);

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
      if (next !== now.layout) commit({ ...now, layout: next, facts: withCreated(now.facts, created) });
    };
    const changeFacts = (op: (f: PaneFacts) => PaneFacts) => commit({ ...stateRef.current, facts: op(stateRef.current.facts) });
    const activePane = () => activeTab(stateRef.current.layout).activePane;
    // The sender waiting for the user's answer about a busy pane; a newer question cancels it.
    const answerBusyRun = (outcome: SendOutcome) => {
      const waiting = busyRunAnswer.current;
      busyRunAnswer.current = null;
      waiting?.(outcome);
    };
    /** The programs these panes run now, as the core sees their terminals: the rule every busy question follows. */
    const runningIn = (paneIds: readonly number[]): Promise<RunningPrograms> =>
      runningPrograms(
        paneIds.map((paneId) => ({ paneId, ptyId: controllers.current.get(paneId)?.ptyId() ?? null })),
        foregroundCommands,
      );
    const sendToPane = async (paneId: number, text: string, execute: boolean): Promise<SendOutcome> => {
      if (!controllers.current.has(paneId)) return "gone";
      const command = text.replace(/\n+$/, "");
      if (!execute) {
        controllers.current.get(paneId)!.insert(command); // typed in as one paste, so no line of it runs
        return "sent";
      }
      const busy = (await runningIn([paneId])).has(paneId);
      const controller = controllers.current.get(paneId);
      if (!controller) return "gone";
      if (!busy) {
        controller.write(`${command}\n`);
        return "sent";
      }
      answerBusyRun("cancelled");
      commit({ ...stateRef.current, pendingBusyRun: { command, paneId } });
      return new Promise((resolve) => {
        busyRunAnswer.current = resolve;
      });
    };

    const setPaneProfile = (paneId: number, profileId: string) => {
      changeFacts((f) => ({ ...f, paneProfiles: withEntry(f.paneProfiles, paneId, profileId) }));
      settingsRef.current.switchProfile(profileId);
    };
    const respawnPane = (paneId: number, folder: string) => {
      respawnCwds.current.set(paneId, folder);
      changeFacts((f) => ({
        ...f,
        runningPanes: without(f.runningPanes, paneId),
        paneGen: withEntry(f.paneGen, paneId, (f.paneGen.get(paneId) ?? 0) + 1),
      }));
    };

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
      setZoomActivePane: (on: boolean) => changeLayout((l) => layout.setZoomActivePane(l, on)),
      cycleTab: (step: number) => changeLayout((l) => layout.cycleTab(l, step)),
      gotoTab: (n: number) => changeLayout((l) => layout.gotoTab(l, n)),
      cyclePane: (step: number) => changeLayout((l) => layout.cyclePane(l, step)),
      cycleTerminal: (step: number) => changeLayout((l) => layout.cycleTerminal(l, step)),
      movePaneDir: (dir: Direction) => changeLayout((l) => layout.movePaneDir(l, dir)),
      movePane: (paneId: number, target: number, side: Side | "swap") =>
        changeLayout((l) => layout.movePane(l, paneId, target, side)),
      movePaneToTabId: (paneId: number, tabId: number) => changeLayout((l) => layout.movePaneToTabId(l, paneId, tabId)),
      swapPanes: (p: number, q: number) => changeLayout((l) => layout.swapPanes(l, p, q)),
      undoPaneMove: () => changeLayout(layout.undoPaneMove),
      reorderTabs: (movedId: number, placeId: number) => changeLayout((l) => layout.reorderTabs(l, movedId, placeId)),
      applyLayoutPreset: (presetId: string) => changeWithPanes((l, c) => layout.applyLayoutPreset(l, c, presetId)),
      equalizePanes: () => changeLayout(layout.equalizePanes),
      /** Every tab replaced by saved ones (a no-op for none); their panes start new sessions. */
      restoreTabs: (saved: readonly StoredTab[]) => changeWithPanes((l, c) => restoredLayout(l, saved, c)),
      updatePaneWork: (update: (work: ReadonlyMap<number, WorkRecord>) => ReadonlyMap<number, WorkRecord>) =>
        commit({ ...stateRef.current, paneWork: update(stateRef.current.paneWork) }),

      setPaneTitle: (paneId: number, title: string) =>
        changeFacts((f) => {
          const paneTitles = new Map(f.paneTitles);
          if (title.trim()) paneTitles.set(paneId, title.trim());
          else paneTitles.delete(paneId);
          return { ...f, paneTitles };
        }),
      handlePaneCwd: (paneId: number, folder: string) =>
        changeFacts((f) => ({ ...f, paneCwds: withEntry(f.paneCwds, paneId, folder) })),
      markPaneExited: (paneId: number) => changeFacts((f) => ({ ...f, exitedPanes: withMember(f.exitedPanes, paneId) })),
      handleCommandStart: (paneId: number) => changeFacts((f) => ({ ...f, runningPanes: withMember(f.runningPanes, paneId) })),
      handleCommandDone: (paneId: number) => changeFacts((f) => ({ ...f, runningPanes: without(f.runningPanes, paneId) })),
      handleControllerChange: (paneId: number, controller: TerminalController | null) => {
        if (controller) controllers.current.set(paneId, controller);
        else controllers.current.delete(paneId);
      },
      activeController: () => controllers.current.get(activePane()),
      runningIn,
      paneController: (paneId: number) => controllers.current.get(paneId),
      /** Every pane's terminal in the window. */
      controllers: () => controllers.current.values(),
      respawnPane,
      setPaneProfile,

      /** Another profile, and its start folder when that differs from where the pane is. */
      switchPaneProfile: (paneId: number, profileId: string) => {
        const profile = settingsRef.current.profileStore.profiles.find((p) => p.id === profileId);
        const dir = profile?.settings.cwd.trim() ?? "";
        const { facts } = stateRef.current;
        if (!profile || !dir || comparableFolder(dir) === comparableFolder(facts.paneCwds.get(paneId) ?? "")) {
          return setPaneProfile(paneId, profileId);
        }
        void runningIn([paneId]).then((running) => {
          if (running.has(paneId)) {
            commit({ ...stateRef.current, pendingProfileMove: { paneId, profileId, dir, profileName: profiles.shownProfileName(profile.name) } });
            return;
          }
          setPaneProfile(paneId, profileId);
          controllers.current.get(paneId)?.write(changeFolderCommand(dir));
        });
      },
      confirmProfileMove: () => {
        const pending = stateRef.current.pendingProfileMove;
        if (!pending) return;
        commit({ ...stateRef.current, pendingProfileMove: null });
        setPaneProfile(pending.paneId, pending.profileId);
        respawnPane(pending.paneId, pending.dir);
      },
      cancelProfileMove: () => commit({ ...stateRef.current, pendingProfileMove: null }),

      /**
       * Writes the text into that pane: "gone" when the pane has no terminal; a command for a busy pane
       * waits for the user's answer, "cancelled" when they decline.
       */
      sendToPane,
      /** Whether the active pane took the text; a command for a busy pane waits for the user's answer. */
      sendToActivePane: (text: string, execute: boolean): boolean => {
        if (!controllers.current.has(activePane())) return false;
        void sendToPane(activePane(), text, execute);
        return true;
      },
      confirmBusyRun: () => {
        const pending = stateRef.current.pendingBusyRun;
        if (!pending) return;
        commit({ ...stateRef.current, pendingBusyRun: null });
        answerBusyRun("sent");
        controllers.current.get(pending.paneId)?.write("\x03");
        // Written to whatever terminal the pane has by then.
        setTimeout(() => controllers.current.get(pending.paneId)?.write(`${pending.command}\n`), BUSY_RUN_DELAY_MS);
      },
      cancelBusyRun: () => {
        commit({ ...stateRef.current, pendingBusyRun: null });
        answerBusyRun("cancelled");
      },
    };
  }, []);

  const { profileStore, appPrefs } = settings;
  const paneProfileId = (paneId: number) => state.facts.paneProfiles.get(paneId) ?? profileStore.activeId;
  const paneSettingsOf = (paneId: number): ProfileSettings =>
    profileStore.profiles.find((p) => p.id === paneProfileId(paneId))?.settings ?? settings.settings;

  return {
    ...state,
    ...operations,
    initialWork,
    paneProfileId,
    paneSettingsOf,
    /** The name of the pane's profile, which names its terminal log; "" when that profile is gone. */
    paneLogName: (paneId: number) => profileStore.profiles.find((p) => p.id === paneProfileId(paneId))?.name ?? "",
    /** Where the pane's next session starts: a respawn's folder, else the pane's known folder. */
    paneStartFolder: (paneId: number) => respawnCwds.current.get(paneId) ?? state.facts.paneCwds.get(paneId),
    /** The pane's profile settings with the app-wide font size filled in. */
    paneEffectiveSettings: (paneId: number): EffectiveSettings => profiles.effectiveSettings(paneSettingsOf(paneId), appPrefs),
    tabIcon: (tab: Tab) => profiles.profileIcon(profileStore, paneProfileId(tab.activePane)),
  };
}

export type Workspace = ReturnType<typeof useWorkspace>;
