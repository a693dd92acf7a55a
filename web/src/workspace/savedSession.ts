// The main window's tabs across restarts: a snapshot written to local storage while it runs and
// rebuilt when it starts, so each pane keeps its terminal session UUID and a persistent session of
// the daemon is attached again.
import { isRecord, readStoredJson } from "../settings/storage";
import { readPaneUuid, setPaneUuid } from "../terminal/paneIdentity";
import { clampRatio, type LayoutNode, leafIds, leaf, split } from "./layoutTree";
import type { Change, NewPane, ProfileContext, Tab, WorkspaceLayout } from "./workspaceLayout";

export const SESSION_KEY = "ormavel.session.v1";
type PaneMap = Record<string, string>;

export interface SavedTab {
  title: string;
  root: LayoutNode;
  activePane: number;
  profiles: PaneMap;
  cwds: PaneMap;
  /** The UUID part of each pane's terminal session id; only in the saved session. */
  termSessionIds?: PaneMap;
}

/** What the snapshot reads of the window. */
export interface SnapshotSource {
  tabs: readonly Tab[];
  label(tab: Tab, index: number): string;
  profileOf(paneId: number): string;
  cwds: ReadonlyMap<number, string>;
}

export function snapshotTabs(source: SnapshotSource, withSessions: boolean): SavedTab[] {
  return source.tabs.map((tab, index) => {
    const ids = leafIds(tab.root);
    const saved: SavedTab = {
      title: source.label(tab, index),
      root: tab.root,
      activePane: tab.activePane,
      profiles: Object.fromEntries(ids.map((id) => [String(id), source.profileOf(id)])),
      cwds: Object.fromEntries(ids.flatMap((id) => (source.cwds.has(id) ? [[String(id), source.cwds.get(id)!]] : []))),
    };
    const uuids = ids.flatMap((id) => {
      const uuid = readPaneUuid(id);
      return uuid ? [[String(id), uuid]] : [];
    });
    if (withSessions && uuids.length > 0) saved.termSessionIds = Object.fromEntries(uuids);
    return saved;
  });
}

function isLayoutNode(value: unknown): value is LayoutNode {
  if (!isRecord(value)) return false;
  if (value.type === "leaf") return Number.isInteger(value.id);
  return (
    value.type === "split" &&
    (value.dir === "row" || value.dir === "col") &&
    isLayoutNode(value.a) &&
    isLayoutNode(value.b)
  );
}

/** A stored ratio within the range a resize allows; anything but a number splits in half. */
const storedRatio = (ratio: unknown): number =>
  typeof ratio === "number" && Number.isFinite(ratio) ? clampRatio(ratio) : 0.5;

const textOf = (map: unknown, id: number): string | undefined => {
  const value = isRecord(map) ? map[String(id)] : undefined;
  return typeof value === "string" && value !== "" ? value : undefined;
};

/** A stored tab whose tree can be rebuilt; its other fields are read leniently. */
export type StoredTab = Record<string, unknown> & { root: LayoutNode };

/** The stored session's usable tabs; none when nothing usable is stored. */
export function readSavedSession(): StoredTab[] {
  const stored = readStoredJson(SESSION_KEY);
  return Array.isArray(stored) ? stored.filter((tab): tab is StoredTab => isRecord(tab) && isLayoutNode(tab.root)) : [];
}

/**
 * Rebuilds saved tabs as tabs 0, 1, 2... with new pane ids in leaf order: each pane gets its saved
 * profile when that still exists, its saved folder and its saved session UUID.
 */
export function rebuildSavedTabs(saved: readonly StoredTab[], ctx: ProfileContext): Change {
  let nextPaneId = 0;
  const created: NewPane[] = [];
  const tabs: Tab[] = saved.map((savedTab, tabId) => {
    const renamed = new Map<number, number>();
    const rebuild = (node: LayoutNode): LayoutNode => {
      if (node.type === "split") return split(node.dir, storedRatio(node.ratio), rebuild(node.a), rebuild(node.b));
      const id = nextPaneId++;
      renamed.set(node.id, id);
      const profile = textOf(savedTab.profiles, node.id);
      const folder = textOf(savedTab.cwds, node.id);
      const pane: NewPane = { id, profileId: profile && ctx.profileExists(profile) ? profile : ctx.activeProfileId };
      created.push(folder ? { ...pane, folder } : pane);
      const uuid = textOf(savedTab.termSessionIds, node.id);
      if (uuid) setPaneUuid(id, uuid);
      return leaf(id);
    };
    const root = rebuild(savedTab.root);
    const activePane = renamed.get(savedTab.activePane as number) ?? leafIds(root)[0];
    return { id: tabId, title: typeof savedTab.title === "string" ? savedTab.title : "zsh", root, activePane };
  });
  const layout: WorkspaceLayout = {
    tabs,
    activeTabId: 0,
    nextTabId: tabs.length,
    nextPaneId,
    zoom: new Map(),
    undo: [],
  };
  return { layout, created };
}
