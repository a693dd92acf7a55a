import "../styles/workspace.css";
import { useEffect, useMemo, useRef } from "react";
import { windowLabel } from "../bridge";
import { useL } from "../i18n/LangProvider";
import { chromeColors, windowThemeVariables } from "../settings/colors";
import type { ProfileSettings } from "../settings/settingsRecords";
import { SettingsContexts, useSettingsState } from "../settings/useSettings";
import { createKeyHandler, type KeyActionId } from "./keys";
import { useOpenDir } from "./openDir";
import { useRecordSweep } from "./recordSweep";
import { labelOfTab } from "./tabLabel";
import { TabBar } from "./TabBar";
import { useSessionWriter } from "./useSessionWriter";
import { useWorkspace, type Workspace as WorkspaceOps } from "./useWorkspace";
import { activeTab } from "./workspaceLayout";
import { WorkspaceView } from "./WorkspaceView";

const ACTIONS: Record<KeyActionId, (workspace: WorkspaceOps) => void> = {
  new_tab: (w) => w.addTab(),
  close_pane: (w) => w.closeActivePane(),
  split_right: (w) => w.splitActivePane("row"),
  split_down: (w) => w.splitActivePane("col"),
  pane_focus_left: (w) => w.focusPaneDir("left"),
  pane_focus_down: (w) => w.focusPaneDir("down"),
  pane_focus_up: (w) => w.focusPaneDir("up"),
  pane_focus_right: (w) => w.focusPaneDir("right"),
  zoom_pane: (w) => w.toggleZoomActivePane(),
};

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
  const latest = useRef(workspace);
  latest.current = workspace;

  // One handler for the page's life; it always acts on the current workspace.
  const handleKey = useMemo(() => createKeyHandler((action) => ACTIONS[action](latest.current)), []);
  useEffect(() => {
    const listener = (event: KeyboardEvent) => {
      if (handleKey(event)) event.stopPropagation();
    };
    window.addEventListener("keydown", listener, true);
    return () => window.removeEventListener("keydown", listener, true);
  }, [handleKey]);

  useWindowTheme(workspace.paneSettingsOf(activeTab(workspace.layout).activePane));
  useRecordSweep(workspace.layout.tabs, settings.appPrefs.logKeepDays);
  useSessionWriter(isMainWindow, {
    tabs: workspace.layout.tabs,
    label: (tab, index) => labelOfTab(tab, index, workspace.facts, settings.appPrefs),
    profileOf: workspace.paneProfileId,
    cwds: workspace.facts.paneCwds,
  });
  useOpenDir((folder) => latest.current.addTab(folder));

  return (
    <SettingsContexts state={settings}>
      <main className="workspace" data-testid="workspace" data-lang={lang}>
        <TabBar workspace={workspace} />
        <WorkspaceView workspace={workspace} persistent={settings.appPrefs.persistentTerminals} onShortcut={handleKey} />
      </main>
    </SettingsContexts>
  );
}
