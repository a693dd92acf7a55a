// Every workspace action by id: what a key, a menu item or another part of the page asks for.
import { invoke } from "../bridge";
import { L } from "../i18n/language";
import { desktopNotices, type DesktopNotices } from "../notify/desktopNotice";
import type { SettingsState } from "../settings/useSettings";
import { systemClipboard } from "../terminal/clipboardText";
import type { Arrangements } from "./arrangements/useArrangements";
import { copySelection, pasteClipboard, selectAll, type ClipboardContext } from "./clipboardActions";
import { fontSizeChange, type FontSizeStep } from "./fontSize";
import type { Dialogs } from "./dialogs/useDialogs";
import type { Direction } from "./layoutTree";
import { LAYOUT_PRESETS } from "./layoutTree";
import type { Overlays } from "./overlays";
import type { Favorites } from "./titlebar/favorites";
import type { Workspace } from "./useWorkspace";
import { activeTab } from "./workspaceLayout";

/** What actions act on; read afresh for every action, so it is always the current state. */
export interface ActionContext {
  workspace: Workspace;
  overlays: Overlays;
  settings: SettingsState;
  /** Absent where a page has no favourites to save to. */
  favorites?: Pick<Favorites, "saveFavoritePath">;
  /** Absent where a page has no dialogs host. */
  dialogs?: Pick<Dialogs, "openRestart" | "requestClose">;
  /** The page's desktop notices unless a caller brings its own. */
  notices?: Pick<DesktopNotices, "plain">;
  /** Absent where a page has no search bar. */
  search?: { openSearch(): void };
  /** Absent where a page has no saved layouts. */
  arrangements?: Pick<Arrangements, "importFromIterm">;
  /** Absent where a page has no assistant. */
  ai?: { triggerAi(): void };
}

type Effect = (ctx: ActionContext) => void;

const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "email", "password", "tel", "number"]);

/** The focused text field of the page's own forms; never the terminal's hidden input. */
export function focusedTextField(): HTMLInputElement | HTMLTextAreaElement | null {
  const el = document.activeElement;
  const textual =
    el instanceof HTMLTextAreaElement || (el instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(el.type));
  if (!textual || el.closest(".pane-wrap, .xterm")) return null;
  return el;
}

/** Font size of the focused pane's profile, or of the app when that profile follows the app-wide size. */
function stepFontSize({ workspace, settings }: ActionContext, step: FontSizeStep): void {
  const paneProfile = workspace.paneProfileId(activeTab(workspace.layout).activePane);
  const store = settings.profileStore;
  const profile = store.profiles.find((p) => p.id === paneProfile) ?? store.profiles.find((p) => p.id === store.activeId);
  const change = fontSizeChange(profile?.settings.fontSize ?? null, settings.appPrefs.fontSize, step);
  if (change === null) return;
  if ("app" in change) settings.updateAppPrefs({ fontSize: change.app });
  else if (profile) settings.updateProfileSettings(profile.id, { fontSize: change.profile });
}

const clipboardContext = ({ workspace }: ActionContext): ClipboardContext => ({
  clipboard: systemClipboard(),
  focusedField: focusedTextField,
  activeController: workspace.activeController,
  controllers: workspace.controllers,
});

const moveDir = (dir: Direction): Effect => ({ workspace }) => workspace.movePaneDir(dir);
const focusDir = (dir: Direction): Effect => ({ workspace }) => workspace.focusPaneDir(dir);

/** Actions by id. An id without an entry does nothing. */
export const ACTIONS: Readonly<Record<string, Effect>> = {
  new_tab: ({ workspace }) => workspace.addTab(),
  new_window: () => void invoke("new_window").catch(() => {}),
  restart_app: ({ dialogs }) => void dialogs?.openRestart(),
  close_pane: ({ workspace, dialogs }) => {
    const tab = activeTab(workspace.layout);
    if (dialogs) void dialogs.requestClose(tab.id, tab.activePane);
    else workspace.closeActivePane();
  },
  split_right: ({ workspace }) => workspace.splitActivePane("row"),
  split_down: ({ workspace }) => workspace.splitActivePane("col"),
  settings: ({ overlays }) => overlays.settings.toggle(),
  memory_stats: ({ overlays }) => overlays.memory.show(),
  clear_terminal: ({ workspace }) => workspace.activeController()?.clear(),
  cmd_prev: ({ workspace }) => workspace.activeController()?.jumpToMark(-1),
  cmd_next: ({ workspace }) => workspace.activeController()?.jumpToMark(1),
  copy_output: ({ workspace }) => workspace.activeController()?.copyLastOutput(),
  save_arrangement: ({ overlays }) => overlays.arrMenu.toggle(),
  import_iterm: ({ overlays, arrangements }) => {
    if (!arrangements) return;
    // The menu shows how the import went.
    overlays.arrMenu.show();
    void arrangements.importFromIterm();
  },
  save_cwd: ({ workspace, favorites, notices = desktopNotices }) => {
    if (!favorites) return;
    const folder = workspace.facts.paneCwds.get(activeTab(workspace.layout).activePane);
    if (!folder) {
      void notices.plain(L("保存できません", "Cannot save"), L("現在のディレクトリを取得できませんでした", "Could not get the current directory"));
      return;
    }
    const added = favorites.saveFavoritePath(folder);
    void notices.plain(added ? L("ディレクトリを保存しました", "Directory saved") : L("すでに保存済みです", "Already saved"), folder);
  },
  undo_move: ({ workspace }) => {
    // A field of the page's own forms undoes its typing instead.
    if (focusedTextField()) document.execCommand("undo");
    else workspace.undoPaneMove();
  },
  tab_next: ({ workspace }) => workspace.cycleTab(1),
  tab_prev: ({ workspace }) => workspace.cycleTab(-1),
  pane_next: ({ workspace }) => workspace.cyclePane(1),
  pane_prev: ({ workspace }) => workspace.cyclePane(-1),
  terminal_next: ({ workspace }) => workspace.cycleTerminal(1),
  terminal_prev: ({ workspace }) => workspace.cycleTerminal(-1),
  zoom_pane: ({ workspace }) => workspace.toggleZoomActivePane(),
  layout_palette: ({ overlays }) => overlays.layout.toggle(),
  profile_jump: ({ overlays }) => overlays.profileJump.toggle(),
  session_links: ({ overlays }) => overlays.links.toggle(),
  remote_pair: ({ overlays }) => overlays.remote.show(),
  find: ({ search }) => search?.openSearch(),
  ai_bar: ({ ai }) => ai?.triggerAi(),
  pane_move_left: moveDir("left"),
  pane_move_down: moveDir("down"),
  pane_move_up: moveDir("up"),
  pane_move_right: moveDir("right"),
  pane_focus_left: focusDir("left"),
  pane_focus_down: focusDir("down"),
  pane_focus_up: focusDir("up"),
  pane_focus_right: focusDir("right"),
  font_inc: (ctx) => stepFontSize(ctx, "inc"),
  font_dec: (ctx) => stepFontSize(ctx, "dec"),
  font_reset: (ctx) => stepFontSize(ctx, "reset"),
  copy: (ctx) => void copySelection(clipboardContext(ctx)),
  paste: (ctx) => void pasteClipboard(clipboardContext(ctx)),
  select_all: (ctx) => selectAll(clipboardContext(ctx)),
  ...Object.fromEntries(
    LAYOUT_PRESETS.map((preset): [string, Effect] => [
      `layout_${preset.id}`,
      ({ workspace }) => workspace.applyLayoutPreset(preset.id),
    ]),
  ),
};

/** Runs an action; "tab_" with a whole number goes to that tab; unknown ids do nothing. */
export function dispatchAction(id: string, ctx: ActionContext): void {
  const tab = /^tab_(\d+)$/.exec(id);
  if (tab) return ctx.workspace.gotoTab(Number(tab[1]));
  if (Object.hasOwn(ACTIONS, id)) ACTIONS[id](ctx);
}
