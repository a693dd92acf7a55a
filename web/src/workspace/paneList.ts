// Every pane of the window as other features list it: tabs in order, panes in leaf order.
import { leafIds } from "./layoutTree";
import type { Tab } from "./workspaceLayout";

export interface PaneEntry {
  paneId: number;
  /** The tab label, with the pane's own title after it in a tab of several panes. */
  name: string;
  /** The known folder, "" when none. */
  cwd: string;
  ptyId: number | null;
  running: boolean;
  tabLabel: string;
  tabIndex: number;
  paneTitle: string;
}

export interface PaneListSource {
  tabs: readonly Tab[];
  tabLabel(tab: Tab): string;
  paneTitles: ReadonlyMap<number, string>;
  paneCwds: ReadonlyMap<number, string>;
  runningPanes: ReadonlySet<number>;
  ptyIdOf(paneId: number): number | null;
}

export function paneList({ tabs, tabLabel, paneTitles, paneCwds, runningPanes, ptyIdOf }: PaneListSource): PaneEntry[] {
  return tabs.flatMap((tab, tabIndex) => {
    const label = tabLabel(tab);
    const ids = leafIds(tab.root);
    return ids.map((paneId) => {
      const paneTitle = paneTitles.get(paneId) ?? "";
      const ownTitle = ids.length > 1 && paneTitle !== "" && paneTitle !== label;
      return {
        paneId,
        name: ownTitle ? `${label} / ${paneTitle}` : label,
        cwd: paneCwds.get(paneId) ?? "",
        ptyId: ptyIdOf(paneId),
        running: runningPanes.has(paneId),
        tabLabel: label,
        tabIndex,
        paneTitle,
      };
    });
  });
}
