import { useL } from "../i18n/LangProvider";
import { TabIcon } from "../settings/TabIcon";
import { useAppPrefs } from "../settings/useSettings";
import { defaultKeyOf, keyHint } from "./keys";
import { leafIds } from "./layoutTree";
import { labelOfTab } from "./tabLabel";
import type { Workspace } from "./useWorkspace";

/** The window's tabs, each with its icon, label and close button, and the new-tab button. */
export function TabBar({ workspace }: { workspace: Workspace }) {
  const { L } = useL();
  const prefs = useAppPrefs();
  const { layout, facts } = workspace;
  const closeTitle = `${L("閉じる", "Close")} (${keyHint(defaultKeyOf("close_pane"))})`;
  return (
    <header className="titlebar">
      <div className="tab-strip" role="tablist">
        {layout.tabs.map((tab, index) => {
          const active = tab.id === layout.activeTabId;
          const allExited = leafIds(tab.root).every((id) => facts.exitedPanes.has(id));
          const label = labelOfTab(tab, index, facts, prefs);
          return (
            <div
              key={tab.id}
              className={active ? "tab tab-active" : "tab"}
              role="tab"
              aria-selected={active}
              data-tab-id={tab.id}
              onMouseDown={() => workspace.setActiveTabId(tab.id)}
            >
              <TabIcon icon={workspace.tabIcon(tab)} />
              <span className="tab-label">{allExited ? `• ${label}` : label}</span>
              <button
                type="button"
                className="tab-close"
                title={closeTitle}
                aria-label={closeTitle}
                onMouseDown={(event) => event.stopPropagation()}
                onClick={() => workspace.closeTab(tab.id)}
              >
                ×
              </button>
            </div>
          );
        })}
      </div>
      <button
        type="button"
        className="tab-new"
        title={`${L("新規タブ", "New tab")} (${keyHint(defaultKeyOf("new_tab"))})`}
        onClick={() => workspace.addTab()}
      >
        +
      </button>
    </header>
  );
}
