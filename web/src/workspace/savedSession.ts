// The main window's tabs across restarts: a snapshot written to local storage while it runs and
// rebuilt when it starts, so each pane keeps its terminal session UUID and a persistent session of
// the daemon is attached again. Saved arrangements hold the same saved tabs.
import { isRecord, readStoredJson } from "../settings/storage";
import { readPaneUuid, setPaneUuid } from "../terminal/paneIdentity";
import { clampRatio, type LayoutNode, leafIds, leaf, split } from "./layoutTree";
import type { Change, NewPane, ProfileContext, Tab, WorkspaceLayout } from "./workspaceLayout";

export const SESSION_KEY = "ormavel.session.v1";
type PaneMap = Record<string, string>;

/** What ran in the foreground of a pane, kept so that it can be offered again after a restart. */
export interface WorkRecord {
  command: string;
  screen: string[];
  /** Milliseconds since the epoch. */
  at: number;
  sessionId?: string;
}

export type SavedTab = {
  title: string;
  root: LayoutNode;
  activePane: number;
  profiles: PaneMap;
  cwds: PaneMap;
  /** The name the user gave the tab; only in the saved session. */
  name?: string;
  /** Each pane's work record; only in the saved session. */
  work?: Record<string, WorkRecord>;
  /** The UUID part of each pane's terminal session id; only in the saved session. */
  termSessionIds?: PaneMap;
  /** Marks the tab that was shown; only in the saved session. */
  active?: true;
};

/** What the snapshot reads of the window. */
export interface SnapshotSource {
  tabs: readonly Tab[];
  label(tab: Tab, index: number): string;
  /** The name the user gave the tab, if any. */
  nameOf?(tab: Tab): string | undefined;
  profileOf(paneId: number): string;
  cwds: ReadonlyMap<number, string>;
  work?: ReadonlyMap<number, WorkRecord>;
  /** The tab shown. */
  activeTabId?: number;
}

/** Only the panes that have an entry, as a map keyed by pane id text; absent when none has one. */
function paneEntries<T>(ids: readonly number[], valueOf: (id: number) => T | undefined): Record<string, T> | undefined {
  const entries = ids.flatMap((id) => {
    const value = valueOf(id);
    return value === undefined ? [] : [[String(id), value] as const];
  });
  return entries.length > 0 ? Object.fromEntries(entries) : undefined;
}

/** The window's tabs in order; work records and session UUIDs only for the saved session. */
export function snapshotTabs(source: SnapshotSource, withSessions: boolean): SavedTab[] {
  return source.tabs.map((tab, index) => {
    const ids = leafIds(tab.root);
    const saved: SavedTab = {
      title: source.label(tab, index),
      root: tab.root,
      activePane: tab.activePane,
      profiles: Object.fromEntries(ids.map((id) => [String(id), source.profileOf(id)])),
      cwds: paneEntries(ids, (id) => source.cwds.get(id)) ?? {},
    };
    if (!withSessions) return saved;
    const name = source.nameOf?.(tab);
    if (name) saved.name = name;
    const work = paneEntries(ids, (id) => source.work?.get(id));
    if (work) saved.work = work;
    const uuids = paneEntries(ids, readPaneUuid);
    if (uuids) saved.termSessionIds = uuids;
    if (tab.id === source.activeTabId) saved.active = true;
    return saved;
  });
}

/** Deeper trees than any window shows are refused, so a crafted store cannot exhaust the stack. */
const MAX_TREE_DEPTH = 64;

function isLayoutNode(value: unknown, depth = 0): value is LayoutNode {
  if (!isRecord(value) || depth > MAX_TREE_DEPTH) return false;
  if (value.type === "leaf") return Number.isInteger(value.id);
  return (
    value.type === "split" &&
    (value.dir === "row" || value.dir === "col") &&
    isLayoutNode(value.a, depth + 1) &&
    isLayoutNode(value.b, depth + 1)
  );
}

/** A stored ratio within the range a resize allows; anything but a number splits in half. */
const storedRatio = (ratio: unknown): number =>
  typeof ratio === "number" && Number.isFinite(ratio) ? clampRatio(ratio) : 0.5;

const entryOf = (map: unknown, id: number): unknown => (isRecord(map) ? map[String(id)] : undefined);

const textOf = (map: unknown, id: number): string | undefined => {
  const value = entryOf(map, id);
  return typeof value === "string" && value !== "" ? value : undefined;
};

/** A stored work record with a command; its other fields fall back to empty ones. */
function workOf(map: unknown, id: number): WorkRecord | undefined {
  const stored = entryOf(map, id);
  if (!isRecord(stored) || typeof stored.command !== "string" || stored.command === "") return undefined;
  const record: WorkRecord = {
    command: stored.command,
    screen: Array.isArray(stored.screen) ? stored.screen.filter((line): line is string => typeof line === "string") : [],
    at: typeof stored.at === "number" && Number.isFinite(stored.at) ? stored.at : 0,
  };
  if (typeof stored.sessionId === "string" && stored.sessionId !== "") record.sessionId = stored.sessionId;
  return record;
}

/** A stored tab whose tree can be rebuilt; its other fields are read leniently. */
export type StoredTab = Record<string, unknown> & { root: LayoutNode };

/** The usable tabs of a stored list; none when it is not a list. */
export function storedTabs(value: unknown): StoredTab[] {
  return Array.isArray(value) ? value.filter((tab): tab is StoredTab => isRecord(tab) && isLayoutNode(tab.root)) : [];
}

/** The stored session's usable tabs; none when nothing usable is stored. */
export function readSavedSession(): StoredTab[] {
  return storedTabs(readStoredJson(SESSION_KEY));
}

export interface RebuiltTabs {
  tabs: Tab[];
  created: NewPane[];
  /** The saved work records of the new panes. */
  work: Map<number, WorkRecord>;
  nextPaneId: number;
}

/**
 * Rebuilds saved tabs with tab ids and pane ids counted on from the given ones, panes in leaf
 * order: each pane gets its saved profile when that still exists, its saved folder, its saved
 * work record and its saved session UUID.
 */
export function rebuildTabs(saved: readonly StoredTab[], ctx: ProfileContext, firstTabId: number, firstPaneId: number): RebuiltTabs {
  let nextPaneId = firstPaneId;
  const created: NewPane[] = [];
  const work = new Map<number, WorkRecord>();
  const tabs: Tab[] = saved.map((savedTab, index) => {
    const renamed = new Map<number, number>();
    const rebuild = (node: LayoutNode): LayoutNode => {
      if (node.type === "split") return split(node.dir, storedRatio(node.ratio), rebuild(node.a), rebuild(node.b));
      const id = nextPaneId++;
      renamed.set(node.id, id);
      const profile = textOf(savedTab.profiles, node.id);
      const folder = textOf(savedTab.cwds, node.id);
      const pane: NewPane = { id, profileId: profile && ctx.profileExists(profile) ? profile : ctx.activeProfileId };
      created.push(folder ? { ...pane, folder } : pane);
      const record = workOf(savedTab.work, node.id);
      if (record) work.set(id, record);
      const uuid = textOf(savedTab.termSessionIds, node.id);
      if (uuid) setPaneUuid(id, uuid);
      return leaf(id);
    };
    const root = rebuild(savedTab.root);
    const activePane = renamed.get(savedTab.activePane as number) ?? leafIds(root)[0];
    const tab: Tab = { id: firstTabId + index, title: typeof savedTab.title === "string" ? savedTab.title : "zsh", root, activePane };
    const name = typeof savedTab.name === "string" ? savedTab.name.trim() : "";
    return name ? { ...tab, name } : tab;
  });
  return { tabs, created, work, nextPaneId };
}

/** A window's first tabs rebuilt from saved ones, as tabs 0, 1, 2...; the one marked shown is active, else the first. */
export function rebuildSavedTabs(saved: readonly StoredTab[], ctx: ProfileContext): Change & { work: Map<number, WorkRecord> } {
  const { tabs, created, work, nextPaneId } = rebuildTabs(saved, ctx, 0, 0);
  const activeTabId = Math.max(0, saved.findIndex((tab) => tab.active === true));
  const layout: WorkspaceLayout = { tabs, activeTabId, nextTabId: tabs.length, nextPaneId, zoom: new Map(), undo: [] };
  return { layout, created, work };
}

/**
 * Every tab replaced by the saved ones, rebuilt with the window's counters; the first becomes
 * active. Work records are not taken over, and nothing can be undone into the replaced tabs.
 */
export function restoredLayout(s: WorkspaceLayout, saved: readonly StoredTab[], ctx: ProfileContext): Change {
  if (saved.length === 0) return { layout: s, created: [] };
  const { tabs, created, nextPaneId } = rebuildTabs(saved, ctx, s.nextTabId, s.nextPaneId);
  const layout: WorkspaceLayout = {
    tabs,
    activeTabId: tabs[0].id,
    nextTabId: s.nextTabId + tabs.length,
    nextPaneId,
    zoom: new Map(),
    undo: [],
  };
  return { layout, created };
}
