// iTerm2's saved window arrangements turned into arrangements of this window's own tabs.
import { isRecord } from "../../settings/storage";
import { clampRatio, leaf, split, type LayoutNode, type SplitDir } from "../layoutTree";
import { storedTabs, type SavedTab } from "../savedSession";
import { newArrangementId, type Arrangement } from "./arrangementStore";

/** A subview's share along its chain: its frame's width or height, 1 when that is missing or no size. */
function sizeAlong(view: unknown, dir: SplitDir): number {
  // iTerm2 writes a view's frame as {x, y, width, height}.
  const frame = isRecord(view) ? view.frame : undefined;
  const size = isRecord(frame) ? frame[dir === "row" ? "width" : "height"] : undefined;
  return typeof size === "number" && Number.isFinite(size) && size >= 0 ? size : 1;
}

interface TabBuild {
  nextId: number;
  activePane: number | null;
  cwds: Record<string, string>;
}

function convertView(view: unknown, build: TabBuild): LayoutNode {
  if (isRecord(view) && view["View Type"] === "Splitter" && Array.isArray(view.Subviews) && view.Subviews.length > 0) {
    const dir: SplitDir = view.isVertical === true ? "row" : "col";
    return convertChain(view.Subviews, dir, build);
  }
  const id = build.nextId++;
  if (isRecord(view) && view["Is Active"] === true) build.activePane = id;
  const session = isRecord(view) ? view.Session : undefined;
  const folder = isRecord(session) ? session["Working Directory"] : undefined;
  if (typeof folder === "string" && folder !== "") build.cwds[String(id)] = folder;
  return leaf(id);
}

function convertChain(subviews: readonly unknown[], dir: SplitDir, build: TabBuild): LayoutNode {
  const [first, ...rest] = subviews;
  const a = convertView(first, build);
  if (rest.length === 0) return a;
  const sum = subviews.reduce<number>((total, view) => total + sizeAlong(view, dir), 0);
  const ratio = sum === 0 ? 1 : sizeAlong(first, dir) / sum;
  return split(dir, clampRatio(ratio), a, convertChain(rest, dir, build));
}

const lastFolderName = (folder: string) => {
  const trimmed = folder.replace(/\/+$/, "");
  return trimmed.slice(trimmed.lastIndexOf("/") + 1) || "/";
};

/** One iTerm2 tab; none without a root view. */
function convertTab(tab: unknown): SavedTab | null {
  if (!isRecord(tab) || !("Root" in tab)) return null;
  const build: TabBuild = { nextId: 0, activePane: null, cwds: {} };
  const root = convertView(tab.Root, build);
  const titleFolder = build.cwds[String(build.activePane ?? 0)] ?? Object.values(build.cwds)[0];
  return {
    title: titleFolder ? lastFolderName(titleFolder) : "zsh",
    root,
    activePane: build.activePane ?? 0,
    profiles: {},
    cwds: build.cwds,
  };
}

/**
 * The arrangements in iTerm2's "Window Arrangements" JSON: per name, the tabs of all its windows
 * that have a root view; names that give no tab are left out. Throws on text that is not JSON.
 */
export function arrangementsFromIterm(text: string): Arrangement[] {
  const parsed: unknown = JSON.parse(text);
  if (!isRecord(parsed)) return [];
  return Object.entries(parsed).flatMap(([name, windows]): Arrangement[] => {
    if (!Array.isArray(windows)) return [];
    // Held to what the workspace reads back from its store.
    const tabs = storedTabs(
      windows.flatMap((window: unknown) =>
        isRecord(window) && Array.isArray(window.Tabs) ? window.Tabs.flatMap((tab: unknown) => convertTab(tab) ?? []) : [],
      ),
    );
    return tabs.length > 0 ? [{ id: newArrangementId(), name, tabs }] : [];
  });
}
