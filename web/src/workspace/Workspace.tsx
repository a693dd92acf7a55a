import "../styles/workspace.css";
import { lazy, useEffect, useMemo, useRef } from "react";
import { windowLabel } from "../bridge";
import { useL } from "../i18n/LangProvider";
import { chromeColors, windowThemeVariables } from "../settings/colors";
import type { ProfileSettings } from "../settings/settingsRecords";
import { SettingsContexts, useSettingsState } from "../settings/useSettings";
import { DialogsHost } from "./dialogs/DialogsHost";
import { useDialogs } from "./dialogs/useDialogs";
import { dispatchAction } from "./dispatcher";
import { createKeyHandler, useWindowKeys } from "./keyHandler";
import { bindingHint, useKeybindings } from "./keybindings";
import { useMenuAccelerators, useMenuActions } from "./menuKeys";
import { useOpenDir } from "./openDir";
import { useOverlays } from "./overlays";
import { useRecordSweep } from "./recordSweep";
import { useFavorites } from "./titlebar/favorites";
import { useTabLabels } from "./titlebar/tabNames";
import { TitleBar } from "./titlebar/TitleBar";
import { labelOfTab } from "./tabLabel";
import { useSessionWriter } from "./useSessionWriter";
import { useWorkspace } from "./useWorkspace";
import { activeTab } from "./workspaceLayout";
import { WorkspaceView } from "./WorkspaceView";

const SettingsPanel = lazy(() => import("../settings/SettingsPanel"));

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
  const overlays = useOverlays();
  const keybindings = useKeybindings();
  const favorites = useFavorites();
  const { tabLabel, renameTab } = useTabLabels(workspace.layout.tabs, workspace.facts, settings.appPrefs);
  const focusActive = () => latest.current.workspace.activeController()?.focus();
  const session = useSessionWriter(isMainWindow, {
    tabs: workspace.layout.tabs,
    label: (tab, index) => labelOfTab(tab, index, workspace.facts, settings.appPrefs),
    profileOf: workspace.paneProfileId,
    cwds: workspace.facts.paneCwds,
  });
  const dialogs = useDialogs(
    {
      tabs: workspace.layout.tabs,
      runningPanes: workspace.facts.runningPanes,
      tabLabel,
      closeTab: workspace.closeTab,
      focusActive,
    },
    session,
  );
  const latest = useRef({ workspace, overlays, settings, keybindings, favorites, dialogs });
  latest.current = { workspace, overlays, settings, keybindings, favorites, dialogs };

  // One handler and one dispatcher for the page's life; both act on the current state.
  const dispatch = useMemo(() => (action: string) => dispatchAction(action, latest.current), []);
  const handleKey = useMemo(
    () => createKeyHandler(() => ({ ...latest.current.keybindings, overlays: latest.current.overlays, dispatch })),
    [dispatch],
  );
  useWindowKeys(handleKey);

  useMenuActions(dispatch);
  useMenuAccelerators(keybindings, lang);
  const { setRecordingAction } = keybindings;
  useEffect(() => {
    if (!overlays.settings.open) setRecordingAction(null);
  }, [overlays.settings.open, setRecordingAction]);

  useWindowTheme(workspace.paneSettingsOf(activeTab(workspace.layout).activePane));
  useRecordSweep(workspace.layout.tabs, settings.appPrefs.logKeepDays);
  useOpenDir((folder) => latest.current.workspace.addTab(folder));
  // Until panes report their activity, a pane running a command counts as running.
  const { runningPanes } = workspace.facts;
  const paneActivity = useMemo(() => new Map([...runningPanes].map((id) => [id, "running" as const])), [runningPanes]);

  return (
    <SettingsContexts state={settings}>
      <main className="workspace" data-testid="workspace" data-lang={lang}>
        <TitleBar
          workspace={workspace}
          tabLabel={tabLabel}
          renameTab={renameTab}
          paneActivity={paneActivity}
          profiles={settings.profileStore.profiles}
          profileSort={settings.appPrefs.profileSort}
          overlays={overlays}
          favorites={favorites}
          keyHintOf={(id) => bindingHint(keybindings.bindings, id)}
          onRequestCloseTab={dialogs.requestCloseTab}
        />
        <WorkspaceView workspace={workspace} persistent={settings.appPrefs.persistentTerminals} onShortcut={handleKey} />
        <DialogsHost
          dialogs={dialogs}
          questions={workspace}
          focusActive={focusActive}
          settings={
            overlays.settings.open && (
              <SettingsPanel
                state={settings}
                keys={keybindings}
                focusedProfileId={workspace.paneProfileId(activeTab(workspace.layout).activePane)}
                onClose={overlays.settings.close}
              />
            )
          }
        />
      </main>
    </SettingsContexts>
  );
}
