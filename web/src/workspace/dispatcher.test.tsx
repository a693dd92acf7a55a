import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsState } from "../settings/useSettings";
import type { TerminalController } from "../terminal/terminalController";
import { useArrangements } from "./arrangements/useArrangements";
import { dispatchAction, type ActionContext } from "./dispatcher";
import { leafIds } from "./layoutTree";
import { OVERLAY_NAMES, useOverlays } from "./overlays";
import { useFavorites } from "./titlebar/favorites";
import { useWorkspace } from "./useWorkspace";
import { activeTab, zoomedPaneOf } from "./workspaceLayout";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let current: ActionContext;
let cleared: number[];
let commandMarks: string[];
let itermReads: number;

function Probe() {
  const settings = useSettingsState();
  const workspace = useWorkspace(settings);
  // The read never answers here: the dispatcher only opens the menu and starts it.
  const arrangements = useArrangements({ snapshot: () => [], restoreTabs: workspace.restoreTabs }, () => {
    itermReads++;
    return new Promise<string>(() => {});
  });
  current = { settings, workspace, overlays: useOverlays(), favorites: useFavorites(), arrangements };
  return null;
}

const dispatch = (id: string) => act(() => dispatchAction(id, current));

/** What the user sees of the workspace: each tab's panes, the active tab and pane, zoom, font sizes, open overlays. */
function view() {
  const { layout } = current.workspace;
  const tab = activeTab(layout);
  const own = current.settings.profileStore.profiles.find((p) => p.id === current.settings.profileStore.activeId);
  return {
    tabs: layout.tabs.map((t) => leafIds(t.root)),
    activeTab: layout.tabs.indexOf(tab),
    activePane: tab.activePane,
    zoomed: zoomedPaneOf(layout, tab.id),
    fontSize: current.settings.appPrefs.fontSize,
    profileFontSize: own?.settings.fontSize ?? null,
    open: OVERLAY_NAMES.filter((name) => current.overlays[name].open),
  };
}

beforeEach(() => {
  localStorage.clear();
  cleared = [];
  commandMarks = [];
  itermReads = 0;
  root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe />));
  // Tab 0 holds pane 0; tab 1 (active) holds panes 1 | 2 side by side, pane 2 active, each with a terminal.
  act(() => {
    current.workspace.addTab();
    current.workspace.splitActivePane("row");
  });
  for (const pane of [0, 1, 2]) {
    const controller = {
      clear: () => void cleared.push(pane),
      jumpToMark: (step: number) => void commandMarks.push(`${pane} jump ${step}`),
      copyLastOutput: () => void commandMarks.push(`${pane} copy`),
    } as unknown as TerminalController;
    act(() => current.workspace.handleControllerChange(pane, controller));
  }
});

afterEach(() => {
  act(() => root.unmount());
  document.body.replaceChildren();
});

type View = ReturnType<typeof view>;
const START: View = { tabs: [[0], [1, 2]], activeTab: 1, activePane: 2, zoomed: null, fontSize: 13, profileFontSize: null, open: [] };

describe("the dispatcher on a workspace", () => {
  it.each<[string, string[], Partial<View>]>([
    ["new_tab", [], { tabs: [[0], [1, 2], [3]], activeTab: 2, activePane: 3 }],
    ["close_pane", [], { tabs: [[0], [1]], activePane: 1 }],
    ["split_right", [], { tabs: [[0], [1, 2, 3]], activePane: 3 }],
    ["split_down", [], { tabs: [[0], [1, 2, 3]], activePane: 3 }],
    ["pane_move_left", [], { tabs: [[0], [2, 1]], activePane: 2 }],
    ["pane_move_right", [], {}],
    ["pane_move_up", [], {}],
    ["pane_focus_left", [], { activePane: 1 }],
    ["pane_focus_right", [], {}],
    ["pane_focus_down", ["split_down", "pane_focus_up"], { tabs: [[0], [1, 2, 3]], activePane: 3 }],
    ["pane_next", [], { activePane: 1 }],
    ["pane_prev", ["pane_prev"], { activePane: 2 }],
    ["terminal_next", [], { activeTab: 0, activePane: 0 }],
    ["terminal_prev", [], { activeTab: 1, activePane: 1 }],
    ["tab_next", [], { activeTab: 0, activePane: 0 }],
    ["tab_prev", [], { activeTab: 0, activePane: 0 }],
    ["zoom_pane", [], { zoomed: 2 }],
    ["zoom_pane", ["zoom_pane"], {}],
    ["undo_move", ["pane_move_left"], {}],
    ["undo_move", ["pane_move_left", "split_right"], { tabs: [[0], [2, 3, 1]], activePane: 3 }],
    ["layout_grid4", [], { tabs: [[0], [1, 2, 3, 4]] }],
    ["layout_rows2", ["pane_move_left"], { tabs: [[0], [2, 1]] }],
    ["layout_nine", [], {}],
    ["tab_1", [], { activeTab: 0, activePane: 0 }],
    ["tab_3", [], {}],
    ["tab_x", [], {}],
    ["settings", [], { open: ["settings"] }],
    ["settings", ["settings"], {}],
    ["save_arrangement", [], { open: ["arrMenu"] }],
    ["memory_stats", [], { open: ["memory"] }],
    ["memory_stats", ["memory_stats"], { open: ["memory"] }],
    ["layout_palette", [], { open: ["layout"] }],
    ["layout_palette", ["layout_palette"], {}],
    ["profile_jump", [], { open: ["profileJump"] }],
    ["session_links", [], { open: ["links"] }],
    ["session_links", ["session_links"], {}],
    ["font_inc", [], { fontSize: 14 }],
    ["font_dec", [], { fontSize: 12 }],
    ["font_reset", ["font_inc", "font_inc"], {}],
    ["font_inc", Array(30).fill("font_inc"), { fontSize: 40 }],
    ["font_dec", Array(10).fill("font_dec"), { fontSize: 8 }],
    ["import_iterm", [], { open: ["arrMenu"] }],
    ["remote_pair", [], { open: ["remote"] }],
    ["remote_pair", ["remote_pair"], { open: ["remote"] }],
    // Not there yet: the assistant; find needs the page's search bar.
    ...["ai_bar", "find", "no_such_action"].map(
      (id): [string, string[], Partial<View>] => [id, [], {}],
    ),
  ])("%s after %j", (id, before, changed) => {
    for (const step of before) dispatch(step);
    dispatch(id);
    expect(view()).toEqual({ ...START, ...changed });
    expect(itermReads).toBe(id === "import_iterm" ? 1 : 0);
  });

  it("clears the active pane's terminal", () => {
    dispatch("clear_terminal");
    dispatch("pane_next");
    dispatch("clear_terminal");
    expect(cleared).toEqual([2, 1]);
  });

  it("moves between the active pane's commands and copies its last command's output", () => {
    dispatch("cmd_prev");
    dispatch("cmd_next");
    dispatch("pane_next");
    dispatch("copy_output");
    expect(commandMarks).toEqual(["2 jump -1", "2 jump 1", "1 copy"]);
  });

  it("changes the focused pane's profile size when it has its own, and hands it back on reset", () => {
    const profileId = current.settings.profileStore.activeId;
    act(() => current.settings.updateProfileSettings(profileId, { fontSize: 20 }));
    dispatch("font_inc");
    expect(view()).toMatchObject({ fontSize: 13, profileFontSize: 21 });
    dispatch("font_reset");
    expect(view()).toMatchObject({ fontSize: 13, profileFontSize: null });
  });

  it("undoes typing in a focused field of the page instead of a pane move", () => {
    const field = document.body.appendChild(document.createElement("input"));
    field.focus();
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    dispatch("pane_move_left");
    dispatch("undo_move");
    expect(execCommand).toHaveBeenCalledWith("undo");
    expect(view().tabs).toEqual([[0], [2, 1]]);

    // The terminal's own input is no such field.
    const pane = document.body.appendChild(document.createElement("div"));
    pane.className = "pane-wrap";
    pane.appendChild(document.createElement("textarea")).focus();
    dispatch("undo_move");
    expect(execCommand).toHaveBeenCalledTimes(1);
    expect(view().tabs).toEqual([[0], [1, 2]]);
  });

  it("saves the focused pane's folder as a favourite once, and says each time what happened", () => {
    const stored = () => JSON.parse(localStorage.getItem("ormavel.favorites.v1") ?? '{"items":[]}').items.map((i: { path: string }) => i.path);
    const notices: [string, string][] = [];
    const saveCwd = () => act(() => dispatchAction("save_cwd", { ...current, notices: { plain: async (title, body) => void notices.push([title, body]) } }));
    saveCwd();
    expect(stored()).toEqual([]);
    act(() => current.workspace.handlePaneCwd(2, "/home/u/src"));
    saveCwd();
    saveCwd();
    expect(stored()).toEqual(["/home/u/src"]);
    expect(notices).toEqual([
      ["保存できません", "現在のディレクトリを取得できませんでした"],
      ["ディレクトリを保存しました", "/home/u/src"],
      ["すでに保存済みです", "/home/u/src"],
    ]);
  });
});
