// What a tab is called, from its active pane's title and folder.
import type { AppPrefs } from "../settings/settingsRecords";
import { homeRelative } from "./folders";
import type { Tab } from "./workspaceLayout";

export interface TabLabelInput {
  /** The active pane's title. */
  title: string;
  /** The active pane's folder, when known. */
  folder?: string;
  /** The tab's place, from 1. */
  index: number;
}

const segments = (path: string) => path.split("/").filter(Boolean);
const lastName = (path: string) => segments(path).pop() ?? "/";
const lastTwo = (path: string) => segments(path).slice(-2).join("/") || path;

export function tabLabel(
  { title, folder, index }: TabLabelInput,
  prefs: Pick<AppPrefs, "tabTitleFormat" | "tabTitleTemplate">,
): string {
  const T = title.trim();
  const known = folder !== undefined && folder !== "";
  const H = known ? homeRelative(folder) : "";
  if (prefs.tabTitleFormat === "custom") {
    const tokens: Record<string, string> = {
      dir: known ? lastName(H) : T,
      path: H,
      path2: known ? lastTwo(H) : "",
      title: T,
      index: String(index),
    };
    const text = prefs.tabTitleTemplate.replace(/\{(\w+)\}/g, (whole, name: string) => (Object.hasOwn(tokens, name) ? tokens[name] : whole)).trim();
    return text || "zsh";
  }
  if (!known) return T || "zsh";
  // A title set by a program (an editor, a remote shell) wins over the folder.
  if (T && T !== "~" && T !== lastName(folder)) return T;
  if (prefs.tabTitleFormat === "full") return H;
  if (prefs.tabTitleFormat === "two") return lastTwo(H);
  return T || lastName(folder);
}

/** The label of the tab at index (from 0), from its active pane's title and folder. */
export function labelOfTab(
  tab: Tab,
  index: number,
  facts: { paneTitles: ReadonlyMap<number, string>; paneCwds: ReadonlyMap<number, string> },
  prefs: Pick<AppPrefs, "tabTitleFormat" | "tabTitleTemplate">,
): string {
  return tabLabel({ title: facts.paneTitles.get(tab.activePane) ?? "", folder: facts.paneCwds.get(tab.activePane), index: index + 1 }, prefs);
}
