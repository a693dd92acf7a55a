// Names the user gave tabs; they go with their tab, and the saved session keeps them across a restart.
import { useCallback, useEffect, useState } from "react";
import type { AppPrefs } from "../../settings/settingsRecords";
import { labelOfTab } from "../tabLabel";
import type { PaneFacts } from "../useWorkspace";
import type { Tab } from "../workspaceLayout";

/** The names with the tab's renamed to the trimmed text; blank text removes it. */
export function renamed(names: ReadonlyMap<number, string>, tabId: number, text: string): ReadonlyMap<number, string> {
  const name = text.trim();
  if (names.get(tabId) === (name || undefined)) return names;
  const next = new Map(names);
  if (name) next.set(tabId, name);
  else next.delete(tabId);
  return next;
}

/** The names of tabs that are still open; the same map when none closed. */
function ofOpenTabs(names: ReadonlyMap<number, string>, tabs: readonly Tab[]): ReadonlyMap<number, string> {
  const open = new Set(tabs.map((t) => t.id));
  if ([...names.keys()].every((id) => open.has(id))) return names;
  return new Map([...names].filter(([id]) => open.has(id)));
}

/** The label of every tab: its custom name, else the automatic one. */
export function useTabLabels(
  tabs: readonly Tab[],
  facts: Pick<PaneFacts, "paneTitles" | "paneCwds">,
  prefs: Pick<AppPrefs, "tabTitleFormat" | "tabTitleTemplate">,
) {
  // Tabs rebuilt from the saved session bring the names they were saved with.
  const [names, setNames] = useState<ReadonlyMap<number, string>>(() => new Map(tabs.flatMap((t) => (t.name ? [[t.id, t.name] as const] : []))));
  useEffect(() => setNames((now) => ofOpenTabs(now, tabs)), [tabs]);
  const renameTab = useCallback((tabId: number, text: string) => setNames((now) => renamed(now, tabId, text)), []);
  const tabLabel = (tab: Tab) => names.get(tab.id) ?? labelOfTab(tab, tabs.findIndex((t) => t.id === tab.id), facts, prefs);
  const nameOf = (tab: Tab) => names.get(tab.id);
  return { tabLabel, renameTab, nameOf };
}
