import {
  type Direction,
  type LayoutNode,
  type Side,
  type SplitDir,
  LAYOUT_PRESETS,
  containsPane,
  directionalNeighbour,
  equalize,
  gridLayout,
  hasSplit,
  leaf,
  leafIds,
  putBeside,
  removeLeaf,
  renameLeaves,
  replaceLeaf,
  setRatioAt,
  split,
} from "./layoutTree";

export interface Tab {
  id: number;
  title: string;
  /** The name the user gave the tab, as it was saved; the live names are the title bar's. */
  name?: string;
  root: LayoutNode;
  activePane: number;
}

interface UndoEntry {
  tabs: Tab[];
  activeTabId: number;
}

/** The tabs of one window and the counters and maps that go with them. */
export interface WorkspaceLayout {
  tabs: Tab[];
  activeTabId: number;
  nextTabId: number;
  nextPaneId: number;
  zoom: ReadonlyMap<number, number>;
  undo: readonly UndoEntry[];
}

/** A pane an operation created, for the pane facts kept beside the trees. */
export interface NewPane {
  id: number;
  profileId: string;
  folder?: string;
}

/** What the operations need to know about profiles and existing panes. */
export interface ProfileContext {
  activeProfileId: string;
  firstProfileId: string;
  profileExists: (id: string) => boolean;
  profileOfPane: (paneId: number) => string | undefined;
  startFolder: (profileId: string) => string | undefined;
}

export interface Change {
  layout: WorkspaceLayout;
  created: NewPane[];
}

const UNDO_LIMIT = 30;
const unchanged = (layout: WorkspaceLayout): Change => ({ layout, created: [] });

export function activeTab(s: WorkspaceLayout): Tab {
  return s.tabs.find((t) => t.id === s.activeTabId) ?? s.tabs[0];
}

export function tabOfPane(s: WorkspaceLayout, paneId: number): Tab | undefined {
  return s.tabs.find((t) => containsPane(t.root, paneId));
}

function withUndo(s: WorkspaceLayout): readonly UndoEntry[] {
  return [...s.undo, { tabs: s.tabs, activeTabId: s.activeTabId }].slice(-UNDO_LIMIT);
}

function replaceTab(s: WorkspaceLayout, tab: Tab): Tab[] {
  return s.tabs.map((t) => (t.id === tab.id ? tab : t));
}

function freshTab(s: WorkspaceLayout, pane: NewPane): { tab: Tab; layout: WorkspaceLayout } {
  const tab: Tab = { id: s.nextTabId, title: "zsh", root: leaf(pane.id), activePane: pane.id };
  return { tab, layout: { ...s, nextTabId: s.nextTabId + 1 } };
}

function allocatePane(s: WorkspaceLayout, profileId: string, folder?: string): [WorkspaceLayout, NewPane] {
  const pane: NewPane = folder ? { id: s.nextPaneId, profileId, folder } : { id: s.nextPaneId, profileId };
  return [{ ...s, nextPaneId: s.nextPaneId + 1 }, pane];
}

const trimmed = (text: string | undefined) => (text && text.trim() ? text.trim() : undefined);

/** A fresh workspace: tab 0 with one pane of the active profile. */
export function initialLayout(ctx: ProfileContext): Change {
  const empty: WorkspaceLayout = { tabs: [], activeTabId: 0, nextTabId: 0, nextPaneId: 0, zoom: new Map(), undo: [] };
  const [s, pane] = allocatePane(empty, ctx.activeProfileId, trimmed(ctx.startFolder(ctx.activeProfileId)));
  const { tab, layout } = freshTab(s, pane);
  return { layout: { ...layout, tabs: [tab], activeTabId: tab.id }, created: [pane] };
}

export function addTab(s: WorkspaceLayout, ctx: ProfileContext, folder?: string, profileId?: string): Change {
  const profile = profileId && ctx.profileExists(profileId) ? profileId : ctx.activeProfileId;
  const [s1, pane] = allocatePane(s, profile, trimmed(folder) ?? trimmed(ctx.startFolder(profile)));
  const { tab, layout } = freshTab(s1, pane);
  return { layout: { ...layout, tabs: [...layout.tabs, tab], activeTabId: tab.id }, created: [pane] };
}

export function closeTab(s: WorkspaceLayout, ctx: ProfileContext, tabId: number): Change {
  const index = s.tabs.findIndex((t) => t.id === tabId);
  if (index < 0) return unchanged(s);
  if (s.tabs.length === 1) {
    const [s1, pane] = allocatePane(s, ctx.activeProfileId, trimmed(ctx.startFolder(ctx.activeProfileId)));
    const { tab, layout } = freshTab(s1, pane);
    return { layout: { ...layout, tabs: [tab], activeTabId: tab.id }, created: [pane] };
  }
  const tabs = s.tabs.filter((t) => t.id !== tabId);
  const activeTabId = s.activeTabId === tabId ? tabs[Math.min(index, tabs.length - 1)].id : s.activeTabId;
  return unchanged({ ...s, tabs, activeTabId });
}

export function splitActivePane(s: WorkspaceLayout, ctx: ProfileContext, dir: SplitDir, profileId?: string): Change {
  const tab = activeTab(s);
  const profile =
    (profileId && ctx.profileExists(profileId) ? profileId : undefined) ??
    ctx.profileOfPane(tab.activePane) ??
    ctx.activeProfileId;
  const [s1, pane] = allocatePane(s, profile);
  const root = replaceLeaf(tab.root, tab.activePane, (old) => split(dir, 0.5, old, leaf(pane.id)));
  // The new pane is active, so it must be seen: a split ends the tab's zoom.
  const zoom = new Map(s1.zoom);
  zoom.delete(tab.id);
  return { layout: { ...s1, zoom, tabs: replaceTab(s1, { ...tab, root, activePane: pane.id }) }, created: [pane] };
}

export function setActivePane(s: WorkspaceLayout, tabId: number, paneId: number): WorkspaceLayout {
  const tab = s.tabs.find((t) => t.id === tabId);
  if (!tab || !containsPane(tab.root, paneId)) return s;
  const zoom = new Map(s.zoom);
  if (zoomedPaneOf(s, tabId) !== null) zoom.set(tabId, paneId);
  return { ...s, zoom, activeTabId: tabId, tabs: replaceTab(s, { ...tab, activePane: paneId }) };
}

export function closePane(s: WorkspaceLayout, ctx: ProfileContext, tabId: number, paneId: number): Change {
  const tab = s.tabs.find((t) => t.id === tabId);
  if (!tab || !containsPane(tab.root, paneId)) return unchanged(s);
  const root = removeLeaf(tab.root, paneId);
  if (root === null) return closeTab(s, ctx, tabId);
  let activePane = tab.activePane;
  if (activePane === paneId) {
    const order = leafIds(tab.root);
    const at = order.indexOf(paneId);
    activePane = at + 1 < order.length ? order[at + 1] : order[at - 1];
  }
  return unchanged({ ...s, tabs: replaceTab(s, { ...tab, root, activePane }) });
}

export function closeActivePane(s: WorkspaceLayout, ctx: ProfileContext): Change {
  const tab = activeTab(s);
  return closePane(s, ctx, tab.id, tab.activePane);
}

export function resizePane(s: WorkspaceLayout, tabId: number, path: string, ratio: number): WorkspaceLayout {
  const tab = s.tabs.find((t) => t.id === tabId);
  if (!tab) return s;
  const root = setRatioAt(tab.root, path, ratio);
  return root === tab.root ? s : { ...s, tabs: replaceTab(s, { ...tab, root }) };
}

const wrap = (i: number, n: number) => ((i % n) + n) % n;

export function cycleTab(s: WorkspaceLayout, step: number): WorkspaceLayout {
  if (s.tabs.length < 2) return s;
  const index = s.tabs.findIndex((t) => t.id === s.activeTabId);
  return { ...s, activeTabId: s.tabs[wrap(index + step, s.tabs.length)].id };
}

export function gotoTab(s: WorkspaceLayout, n: number): WorkspaceLayout {
  return n >= 1 && n <= s.tabs.length ? { ...s, activeTabId: s.tabs[n - 1].id } : s;
}

export function cyclePane(s: WorkspaceLayout, step: number): WorkspaceLayout {
  const tab = activeTab(s);
  const order = leafIds(tab.root);
  if (order.length < 2) return s;
  return setActivePane(s, tab.id, order[wrap(order.indexOf(tab.activePane) + step, order.length)]);
}

export function cycleTerminal(s: WorkspaceLayout, step: number): WorkspaceLayout {
  const all = s.tabs.flatMap((t) => leafIds(t.root).map((pane) => ({ tab: t.id, pane })));
  if (all.length < 2) return s;
  const tab = activeTab(s);
  const at = all.findIndex((e) => e.tab === tab.id && e.pane === tab.activePane);
  const next = all[wrap(at + step, all.length)];
  return setActivePane(s, next.tab, next.pane);
}

export function focusPaneDir(s: WorkspaceLayout, dir: Direction): WorkspaceLayout {
  const tab = activeTab(s);
  const target = directionalNeighbour(tab.root, tab.activePane, dir);
  return target === null ? s : setActivePane(s, tab.id, target);
}

export function movePaneDir(s: WorkspaceLayout, dir: Direction): WorkspaceLayout {
  const tab = activeTab(s);
  const target = directionalNeighbour(tab.root, tab.activePane, dir);
  return target === null ? s : swapPanes(s, tab.activePane, target);
}

/** Takes a pane out of its tab; a tab left empty disappears, else it focuses its first pane. */
function detach(tabs: Tab[], paneId: number): Tab[] {
  return tabs.flatMap((t) => {
    if (!containsPane(t.root, paneId)) return [t];
    const root = removeLeaf(t.root, paneId);
    return root === null ? [] : [{ ...t, root, activePane: leafIds(root)[0] }];
  });
}

function swappedTabs(s: WorkspaceLayout, p: number, q: number): Tab[] {
  const rename = (id: number) => (id === p ? q : id === q ? p : id);
  return s.tabs.map((t) => {
    if (!containsPane(t.root, p) && !containsPane(t.root, q)) return t;
    const root = renameLeaves(t.root, rename);
    const activePane = containsPane(root, t.activePane) ? t.activePane : rename(t.activePane);
    return { ...t, root, activePane };
  });
}

export function swapPanes(s: WorkspaceLayout, p: number, q: number): WorkspaceLayout {
  if (p === q || !tabOfPane(s, p) || !tabOfPane(s, q)) return s;
  return { ...s, undo: withUndo(s), tabs: swappedTabs(s, p, q) };
}

export function movePane(s: WorkspaceLayout, paneId: number, target: number, side: Side | "swap"): WorkspaceLayout {
  const from = tabOfPane(s, paneId);
  const to = tabOfPane(s, target);
  if (paneId === target || !from || !to) return s;
  let tabs: Tab[];
  if (side === "swap") {
    tabs = swappedTabs(s, paneId, target);
  } else {
    tabs = detach(s.tabs, paneId).map((t) =>
      t.id === to.id ? { ...t, root: putBeside(t.root, target, paneId, side), activePane: paneId } : t,
    );
  }
  return { ...s, undo: withUndo(s), tabs, activeTabId: to.id };
}

export function movePaneToTabId(s: WorkspaceLayout, paneId: number, tabId: number): WorkspaceLayout {
  const from = tabOfPane(s, paneId);
  if (!from || from.id === tabId || !s.tabs.some((t) => t.id === tabId)) return s;
  const tabs = detach(s.tabs, paneId).map((t) =>
    t.id === tabId ? { ...t, root: split("row", 0.5, t.root, leaf(paneId)), activePane: paneId } : t,
  );
  return { ...s, undo: withUndo(s), tabs, activeTabId: tabId };
}

const paneSet = (tabs: Tab[]) => tabs.flatMap((t) => leafIds(t.root)).sort((a, b) => a - b).join(",");

export function undoPaneMove(s: WorkspaceLayout): WorkspaceLayout {
  const now = paneSet(s.tabs);
  const undo = [...s.undo];
  while (undo.length) {
    const entry = undo.pop()!;
    if (paneSet(entry.tabs) === now) return { ...s, undo, tabs: entry.tabs, activeTabId: entry.activeTabId };
  }
  return { ...s, undo };
}

export function reorderTabs(s: WorkspaceLayout, movedId: number, placeId: number): WorkspaceLayout {
  const from = s.tabs.findIndex((t) => t.id === movedId);
  const to = s.tabs.findIndex((t) => t.id === placeId);
  if (from < 0 || to < 0 || from === to) return s;
  const tabs = [...s.tabs];
  const [moved] = tabs.splice(from, 1);
  tabs.splice(to, 0, moved);
  return { ...s, undo: withUndo(s), tabs };
}

export function applyLayoutPreset(s: WorkspaceLayout, ctx: ProfileContext, presetId: string): Change {
  const preset = LAYOUT_PRESETS.find((p) => p.id === presetId);
  if (!preset) return unchanged(s);
  const tab = activeTab(s);
  const ids = leafIds(tab.root);
  const created: NewPane[] = [];
  let next = s;
  while (ids.length < preset.cells) {
    const [s1, pane] = allocatePane(next, ctx.firstProfileId);
    next = s1;
    created.push(pane);
    ids.push(pane.id);
  }
  const root = gridLayout(ids, preset.cols);
  return { layout: { ...next, undo: withUndo(s), tabs: replaceTab(next, { ...tab, root }) }, created };
}

export function equalizePanes(s: WorkspaceLayout): WorkspaceLayout {
  const tab = activeTab(s);
  if (!hasSplit(tab.root)) return s;
  return { ...s, undo: withUndo(s), tabs: replaceTab(s, { ...tab, root: equalize(tab.root) }) };
}

export function zoomedPaneOf(s: WorkspaceLayout, tabId: number): number | null {
  const tab = s.tabs.find((t) => t.id === tabId);
  const pane = s.zoom.get(tabId);
  if (!tab || pane === undefined || leafIds(tab.root).length < 2 || !containsPane(tab.root, pane)) return null;
  return pane;
}

export function toggleZoomPane(s: WorkspaceLayout, tabId: number, paneId: number): WorkspaceLayout {
  const tab = s.tabs.find((t) => t.id === tabId);
  if (!tab || leafIds(tab.root).length < 2 || !containsPane(tab.root, paneId)) return s;
  const zoom = new Map(s.zoom);
  if (zoomedPaneOf(s, tabId) === paneId) zoom.delete(tabId);
  else zoom.set(tabId, paneId);
  return setActivePane({ ...s, zoom }, tabId, paneId);
}

export function toggleZoomActivePane(s: WorkspaceLayout): WorkspaceLayout {
  const tab = activeTab(s);
  return toggleZoomPane(s, tab.id, tab.activePane);
}

export function setZoomActivePane(s: WorkspaceLayout, on: boolean): WorkspaceLayout {
  const tab = activeTab(s);
  if (leafIds(tab.root).length < 2) return s;
  const zoom = new Map(s.zoom);
  if (on) zoom.set(tab.id, tab.activePane);
  else zoom.delete(tab.id);
  return { ...s, zoom };
}
