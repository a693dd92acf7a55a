import "../styles/workspace.css";
import { lazy, Suspense, useEffect, useMemo, useReducer, useRef } from "react";
import { aiTarget } from "../assistant/aiCommands";
import { AiLayer } from "../assistant/AiLayer";
import { useGuide } from "../assistant/guide/useGuide";
import { sendToPane } from "../assistant/sendToPane";
import { useAiInput } from "../assistant/useAiInput";
import { inDesktopWindow, invoke, windowLabel } from "../bridge";
import { ResumeDialog } from "../claude/ResumeDialog";
import SessionLinksPanel from "../claude/SessionLinksPanel";
import { paneLink } from "../claude/sessionLinks";
import { useClaudeWork } from "../claude/useClaudeWork";
import { useSessionLinks } from "../claude/useSessionLinks";
import { useL } from "../i18n/LangProvider";
import { noticeName } from "../notify/noticeName";
import { useNotifyEngine } from "../notify/useNotifyEngine";
import { Onboarding } from "../onboarding/Onboarding";
import { useOnboarding } from "../onboarding/useOnboarding";
import { chromeColors, windowThemeVariables } from "../settings/colors";
import { profilesInDisplayOrder, shownProfileName } from "../settings/profileStore";
import { useSettingsBackup } from "../settings/settingsBackup";
import type { ProfileSettings } from "../settings/settingsRecords";
import { useSettingsState } from "../settings/useSettings";
import { InPageToasts } from "../toast/InPageToasts";
import { UpdateNotice } from "../update/UpdateNotice";
import { BackgroundPickerHost } from "../backgrounds/BackgroundPickerHost";
import { useWorkspaceBackgrounds } from "../backgrounds/useWorkspaceBackgrounds";
import { useWorkspacePublishing } from "../remote/useWorkspacePublishing";
import { useActivityTracker } from "./activityTracker";
import { useArrangements } from "./arrangements/useArrangements";
import { DialogsHost } from "./dialogs/DialogsHost";
import { useDialogs } from "./dialogs/useDialogs";
import { dispatchAction } from "./dispatcher";
import { createKeyHandler, useWindowKeys } from "./keyHandler";
import { bindingHint, useKeybindings } from "./keybindings";
import { leafIds } from "./layoutTree";
import { useLeaveGuard } from "./leaveGuard";
import { useMenuAccelerators } from "./menuKeys";
import { useOpenDir } from "./openDir";
import { useOverlays } from "./overlays";
import { usePaneDrag } from "./paneFrame/usePaneDrag";
import { paneList } from "./paneList";
import { useLogDayLimit } from "./logDayLimit";
import { useRecordSweep } from "./recordSweep";
import { snapshotTabs, type SnapshotSource } from "./savedSession";
import { changeFolderCommand } from "./folders";
import { FolderChooser } from "./folderChooser/FolderChooser";
import { keyboardBackLater } from "./keyboardBack";
import { useFavorites } from "./titlebar/favorites";
import { useTabLabels } from "./titlebar/tabNames";
import { TitleBar } from "./titlebar/TitleBar";
import { useSessionWriter } from "./useSessionWriter";
import { useWorkspace } from "./useWorkspace";
import { activeTab, tabOfPane } from "./workspaceLayout";
import { showPane, useMenuActions, useWindowEvents } from "./windowEvents";
import { LayoutPalette } from "./palettes/LayoutPalette";
import { ProfileJump } from "./palettes/ProfileJump";
import { SearchBar } from "./search/SearchBar";
import { useSearch } from "./search/useSearch";
import { Switcher as SwitcherView } from "./switcher/Switcher";
import type { Switcher } from "./switcher/useSwitcher";
import { jumpTo, useSwitcherFor } from "./switcher/useSwitcherFor";
import { WorkspaceView } from "./WorkspaceView";

const SettingsPanel = lazy(() => import("../settings/SettingsPanel"));
const MemoryPanel = lazy(() => import("./memory/MemoryPanel"));
const GuidePanel = lazy(() => import("../assistant/guide/GuidePanel"));
const RemotePairPanel = lazy(() => import("../remote/RemotePairPanel"));

/** The window's colours follow the focused pane's profile; set again only when they change. */
function useWindowTheme({ themeName, opacity, backgroundColor, backgroundImage }: ProfileSettings): void {
  useEffect(() => {
    const root = document.documentElement.style;
    const variables = windowThemeVariables(chromeColors({ themeName, opacity, backgroundColor, backgroundImage }));
    for (const [name, value] of Object.entries(variables)) root.setProperty(name, value);
  }, [themeName, opacity, backgroundColor, backgroundImage]);
}

/** The window's workspace of tabs and panes. */
export function Workspace() {
  const { lang } = useL();
  const settings = useSettingsState();
  const workspace = useWorkspace(settings);
  const isMainWindow = useMemo(() => windowLabel() === "main", []);
  // A desktop window's notices go to the toast window; a browser page shows them itself, and asks
  // before the tab closes while a program runs.
  const inBrowser = useMemo(() => !inDesktopWindow(), []);
  const overlays = useOverlays();
  const onboarding = useOnboarding();
  const search = useSearch(() => ({
    activeController: latest.current.workspace.activeController,
    activePane: () => activeTab(latest.current.workspace.layout).activePane,
  }));
  const keybindings = useKeybindings();
  const favorites = useFavorites();
  const { tabLabel, renameTab, nameOf } = useTabLabels(workspace.layout.tabs, workspace.facts, settings.appPrefs);
  const keyboardBack = useMemo(() => () => keyboardBackLater(() => latest.current.workspace.activeController()?.focus()), []);
  const snapshotSource: SnapshotSource = {
    tabs: workspace.layout.tabs,
    label: tabLabel,
    nameOf,
    profileOf: workspace.paneProfileId,
    cwds: workspace.facts.paneCwds,
    work: workspace.paneWork,
    activeTabId: workspace.layout.activeTabId,
  };
  const session = useSessionWriter(isMainWindow, snapshotSource);
  const arrangements = useArrangements({
    snapshot: () => snapshotTabs(latest.current.snapshotSource, false),
    restoreTabs: workspace.restoreTabs,
  });
  const dialogs = useDialogs(
    {
      tabs: workspace.layout.tabs,
      runningIn: workspace.runningIn,
      tabLabel,
      closeTab: workspace.closeTab,
      closePane: workspace.closePane,
      focusActive: keyboardBack,
    },
    session,
  );
  const ai = useAiInput(settings.appPrefs.aiInputMode);
  const latest = useRef({ workspace, overlays, settings, keybindings, favorites, dialogs, onboarding, search, snapshotSource, arrangements, ai });
  latest.current = { workspace, overlays, settings, keybindings, favorites, dialogs, onboarding, search, snapshotSource, arrangements, ai };
  // The assistant asks from the active pane and writes into the pane it asked from.
  const aiPanes = useMemo(
    () => ({
      activePane: () => activeTab(latest.current.workspace.layout).activePane,
      sendToPane: (paneId: number, text: string, execute: boolean) => latest.current.workspace.sendToPane(paneId, text, execute),
    }),
    [],
  );
  const switcherRef = useRef<Switcher | null>(null);
  const guide = useGuide({
    plan: (goal, history) => invoke("ai_plan", { ...aiTarget(latest.current.settings.appPrefs), goal, history }),
    activePane: () => activeTab(latest.current.workspace.layout).activePane,
    paneBusy: (paneId) => latest.current.workspace.facts.runningPanes.has(paneId),
    run: (paneId, command, ackCritical) => sendToPane(latest.current.workspace, paneId, command, true, { ackCritical }),
  });

  // One handler and one dispatcher for the page's life; both act on the current state.
  const dispatch = useMemo(() => (action: string) => dispatchAction(action, latest.current), []);
  const handleKey = useMemo(
    () =>
      createKeyHandler(() => ({
        ...latest.current.keybindings,
        overlays: latest.current.overlays,
        dispatch,
        keyboardBack,
        onboarding: { open: latest.current.onboarding.open, finish: latest.current.onboarding.finishOnboarding },
        switcher: switcherRef.current ?? undefined,
        search: latest.current.search,
      })),
    [dispatch, keyboardBack],
  );
  useWindowKeys(handleKey);

  useMenuActions(dispatch);
  useWindowEvents(() => {
    const { workspace, settings } = latest.current;
    const { swipeSwitchesTabs, swipeZoomsPane } = settings.appPrefs;
    return { ...workspace, swipeSwitchesTabs, swipeZoomsPane };
  });
  useMenuAccelerators(keybindings, lang);
  const { setRecordingAction } = keybindings;
  useEffect(() => {
    if (!overlays.settings.open) setRecordingAction(null);
  }, [overlays.settings.open, setRecordingAction]);

  useWindowTheme(workspace.paneSettingsOf(activeTab(workspace.layout).activePane));
  useRecordSweep(workspace.layout.tabs, settings.appPrefs.logKeepDays);
  useLogDayLimit(settings.appPrefs.logDayLimitMiB);
  const compareNames = useMemo(() => new Intl.Collator(lang).compare, [lang]);
  const sessionLinks = useSessionLinks(compareNames);
  const resumeWork = useClaudeWork({
    workspace,
    tabLabel,
    onboardingOpen: () => latest.current.onboarding.open,
    claudeIdOf: (ptyId) => sessionLinks.byPty.get(ptyId)?.sessionId,
  });
  useSettingsBackup(settings.profileStore);
  useOpenDir((folder) => latest.current.workspace.addTab(folder));
  const livePanes = () => {
    const { workspace } = latest.current;
    return workspace.layout.tabs.flatMap((tab) =>
      leafIds(tab.root).map((paneId) => ({ paneId, ptyId: workspace.paneController(paneId)?.ptyId() ?? null })),
    );
  };
  const notify = useNotifyEngine({
    visiblePanes: () => leafIds(activeTab(latest.current.workspace.layout).root),
    paneFacts: (paneId) => {
      const { workspace, settings } = latest.current;
      const tab = tabOfPane(workspace.layout, paneId);
      const profile = settings.profileStore.profiles.find((p) => p.id === workspace.paneProfileId(paneId));
      const { paneTitles, paneCwds } = workspace.facts;
      return {
        noticeName: noticeName(tab ? tabLabel(tab) : "", paneTitles.get(paneId) ?? "", paneCwds.get(paneId) ?? "", tab ? leafIds(tab.root).length : 1),
        profileName: shownProfileName(profile?.name ?? ""),
        icon: profile?.settings.icon ?? "",
        ptyId: workspace.paneController(paneId)?.ptyId() ?? null,
      };
    },
    screenLinesOf: (paneId) => latest.current.workspace.paneController(paneId)?.getScreenLines() ?? [],
    livePanes,
  });
  const activity = useActivityTracker(livePanes, notify.unread);
  useLeaveGuard(inBrowser, activity.anyRunning);
  const ptyIdOf = (paneId: number) => workspace.paneController(paneId)?.ptyId() ?? null;
  const linkOf = (paneId: number) => paneLink(sessionLinks.byPty, sessionLinks.nodes, ptyIdOf(paneId));
  const switcher = useSwitcherFor({ workspace, tabLabel, activity: activity.activity, settings, bindings: keybindings.bindings, linkOf });
  switcherRef.current = switcher.controller;
  const paneDrag = usePaneDrag(workspace.movePane);
  const backgrounds = useWorkspaceBackgrounds({
    settings,
    paneCwds: workspace.facts.paneCwds,
    paneProfileId: workspace.paneProfileId,
    paneSettingsOf: workspace.paneSettingsOf,
    openAppearanceSettings: () => {
      settings.updateAppPrefs({ settingsTab: "appearance" });
      overlays.settings.show();
    },
    restoreFocus: keyboardBack,
  });
  // A pane's session id arrives with its controller: the window publishes it for phones then.
  const [, controllersChanged] = useReducer((n: number) => n + 1, 0);
  const handleControllerChange: typeof workspace.handleControllerChange = (paneId, controller) => {
    workspace.handleControllerChange(paneId, controller);
    controllersChanged();
  };
  useWorkspacePublishing({
    workspace,
    tabLabel,
    profiles: settings.profileStore.profiles,
    paneBackground: backgrounds.paneBackground,
    isMainWindow,
  });

  return (
    <main className="workspace" data-testid="workspace" data-lang={lang} data-running={activity.anyRunning}>
      <TitleBar
        workspace={workspace}
        tabLabel={tabLabel}
        renameTab={renameTab}
        paneActivity={activity.activity}
        profiles={settings.profileStore.profiles}
        profileSort={settings.appPrefs.profileSort}
        overlays={overlays}
        favorites={favorites}
        arrangements={arrangements}
        keyHintOf={(id) => bindingHint(keybindings.bindings, id)}
        onAi={() => dispatch("ai_bar")}
        onRequestCloseTab={(tabId) => void dialogs.requestClose(tabId)}
        keyboardBack={keyboardBack}
        draggedPaneId={paneDrag.paneId}
        onPaneDragEnd={paneDrag.end}
      />
      <WorkspaceView
        workspace={{ ...workspace, handleControllerChange }}
        persistent={settings.appPrefs.persistentTerminals}
        linkOf={linkOf}
        focusFollowsMouse={settings.appPrefs.focusFollowsMouse}
        profiles={profilesInDisplayOrder(settings.profileStore.profiles, settings.appPrefs.profileSort, lang)}
        activity={activity}
        notify={notify}
        paneDrag={paneDrag}
        keyHintOf={(id) => bindingHint(keybindings.bindings, id)}
        onShortcut={handleKey}
        onSearchResults={search.handleSearchResults}
        paneBackground={backgrounds.paneBackground}
        onBackgroundMenu={backgrounds.openMenu}
        onClosePane={(tabId, paneId) => void dialogs.requestClose(tabId, paneId)}
        onCommandDone={(paneId, seconds, exitCode, output) => {
          ai.handleCommandDone(paneId, seconds, exitCode);
          guide.handleCommandDone(paneId, exitCode, output);
        }}
        onCommandFailed={ai.handleCommandFailed}
      />
      <AiLayer
        input={ai}
        prefs={settings.appPrefs}
        workspace={aiPanes}
        startGuide={guide.startGuide}
        startCuratedGuide={guide.startCuratedGuide}
        focusActive={keyboardBack}
      />
      <BackgroundPickerHost {...backgrounds.host} />
      {search.open && <SearchBar search={search} />}
      {switcher.controller.open && <SwitcherView {...switcher.view} />}
      {overlays.profileJump.open && (
        <ProfileJump
          entries={switcher.view.entries}
          profiles={profilesInDisplayOrder(settings.profileStore.profiles, settings.appPrefs.profileSort, lang)}
          jump={(entry) => {
            jumpTo(workspace, entry);
            overlays.profileJump.close();
          }}
          close={overlays.profileJump.close}
          ptyIdOf={ptyIdOf}
          restoreFocus={keyboardBack}
        />
      )}
      {overlays.layout.open && (
        <LayoutPalette
          tabs={workspace.layout.tabs}
          activeTabId={workspace.layout.activeTabId}
          entries={switcher.view.entries}
          tabLabel={tabLabel}
          tabIcon={workspace.tabIcon}
          movePane={workspace.movePane}
          movePaneToTabId={workspace.movePaneToTabId}
          reorderTabs={workspace.reorderTabs}
          setActivePane={workspace.setActivePane}
          close={overlays.layout.close}
          restoreFocus={keyboardBack}
        />
      )}
      <InPageToasts
        inBrowser={inBrowser}
        openPane={(paneId) => {
          showPane(latest.current.workspace, paneId);
          keyboardBack();
        }}
      />
      {onboarding.open && (
        <Onboarding
          appPrefs={settings.appPrefs}
          updateAppPrefs={settings.updateAppPrefs}
          onFinish={onboarding.finishOnboarding}
          onTryAi={() => {
            onboarding.finishOnboarding();
            dispatch("ai_bar");
          }}
          onStartAgentGuide={() => {
            onboarding.finishOnboarding();
            guide.startCuratedGuide();
          }}
          keyboardBack={keyboardBack}
        />
      )}
      {guide.active && (
        <Suspense fallback={null}>
          <GuidePanel guide={guide} />
        </Suspense>
      )}
      <UpdateNotice checks={isMainWindow} />
      {overlays.remote.open && (
        <Suspense fallback={null}>
          <RemotePairPanel
            onClose={() => {
              overlays.remote.close();
              keyboardBack();
            }}
          />
        </Suspense>
      )}
      {resumeWork.open && <ResumeDialog work={resumeWork} />}
      {overlays.browse.open && (
        <FolderChooser
          initialPath={workspace.facts.paneCwds.get(activeTab(workspace.layout).activePane) ?? ""}
          favorites={favorites.favorites}
          onGoTo={(path) => workspace.sendToActivePane(changeFolderCommand(path), true)}
          onClose={() => {
            overlays.browse.close();
            keyboardBack();
          }}
        />
      )}
      {overlays.links.open && (
        <SessionLinksPanel
          nodes={sessionLinks.nodes}
          compare={compareNames}
          panes={paneList({ ...workspace.facts, tabs: workspace.layout.tabs, tabLabel, ptyIdOf })}
          focusPane={(paneId) => {
            showPane(latest.current.workspace, paneId);
            keyboardBack();
          }}
          onClose={() => {
            overlays.links.close();
            keyboardBack();
          }}
        />
      )}
      <DialogsHost
        dialogs={dialogs}
        questions={workspace}
        keepsRunning={settings.appPrefs.persistentTerminals}
        focusActive={keyboardBack}
        memory={
          overlays.memory.open && (
            <MemoryPanel
              entries={paneList({ ...workspace.facts, tabs: workspace.layout.tabs, tabLabel, ptyIdOf })}
              onReset={(paneId) => workspace.respawnPane(paneId, workspace.facts.paneCwds.get(paneId) ?? "")}
              onClose={() => {
                overlays.memory.close();
                keyboardBack();
              }}
            />
          )
        }
        settings={
          overlays.settings.open && (
            <SettingsPanel
              state={settings}
              keys={keybindings}
              focusedProfileId={workspace.paneProfileId(activeTab(workspace.layout).activePane)}
              onClose={overlays.settings.close}
              onShowWelcome={() => {
                overlays.settings.close();
                onboarding.reopen();
              }}
            />
          )
        }
      />
    </main>
  );
}
