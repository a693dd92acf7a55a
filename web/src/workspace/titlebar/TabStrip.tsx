import { useLayoutEffect, useRef, useState, type DragEvent as ReactDragEvent } from "react";
import { useL } from "../../i18n/LangProvider";
import { TabIcon } from "../../settings/TabIcon";
import { leafIds } from "../layoutTree";
import type { Tab } from "../workspaceLayout";
import { tabActivity, type PaneActivity } from "./activity";

const TAB_TYPE = "text/tab";

export interface TabStripProps {
  tabs: readonly Tab[];
  activeTabId: number;
  tabLabel(tab: Tab): string;
  tabIcon(tab: Tab): string;
  exitedPanes: ReadonlySet<number>;
  paneActivity: ReadonlyMap<number, PaneActivity>;
  closeHint: string;
  /** A pane being dragged, which a tab accepts. */
  draggedPaneId: number | null;
  onSelect(tabId: number): void;
  onRename(tabId: number, text: string): void;
  /** Gives the keyboard back to the active terminal once a rename ends. */
  keyboardBack(): void;
  onRequestClose(tabId: number): void;
  onReorder(movedId: number, placeId: number): void;
  onPaneDrop(paneId: number, tabId: number): void;
}

/** The window's tabs in order; the strip scrolls sideways and keeps the active tab in view. */
export function TabStrip(props: TabStripProps) {
  const { L } = useL();
  const { tabs, activeTabId, draggedPaneId } = props;
  const stripRef = useRef<HTMLDivElement>(null);
  const [editing, setEditing] = useState<number | null>(null);
  const [draggedTab, setDraggedTab] = useState<number | null>(null);
  const [dropTarget, setDropTarget] = useState<number | null>(null);

  useLayoutEffect(() => {
    const strip = stripRef.current;
    const tab = strip?.querySelector(`[data-tab-id="${activeTabId}"]`);
    if (!strip || !tab) return;
    const outer = strip.getBoundingClientRect();
    const inner = tab.getBoundingClientRect();
    if (inner.left < outer.left) strip.scrollLeft -= outer.left - inner.left;
    else if (inner.right > outer.right) strip.scrollLeft += inner.right - outer.right;
  }, [activeTabId, tabs.length]);

  const accepts = (event: ReactDragEvent, tabId: number) =>
    event.dataTransfer.types.includes(TAB_TYPE) ? draggedTab !== null && draggedTab !== tabId : draggedPaneId !== null;

  const hint = L(
    "ダブルクリックで名前を変更 / 左右にドラッグで並べ替え / ここへドロップでペインを受け入れ",
    "Double-click to rename / drag left or right to reorder / drop here to accept a pane",
  );
  const dragging = draggedPaneId !== null || draggedTab !== null;

  return (
    <div className="tab-strip" role="tablist" ref={stripRef} data-drag-region="">
      {tabs.map((tab) => {
        const active = tab.id === activeTabId;
        const panes = leafIds(tab.root);
        const activity = tabActivity(panes, props.paneActivity);
        const label = props.tabLabel(tab);
        const allExited = panes.every((id) => props.exitedPanes.has(id));
        const classes = ["tab"];
        if (active) classes.push("tab-active");
        else if (activity !== "idle") classes.push(`tab-tint-${activity}`);
        if (dragging && draggedTab !== tab.id) classes.push("tab-drop-candidate");
        if (dropTarget === tab.id) classes.push("tab-drop-target");
        return (
          <div
            key={tab.id}
            className={classes.join(" ")}
            role="tab"
            aria-selected={active}
            data-tab-id={tab.id}
            title={hint}
            draggable={editing !== tab.id}
            onMouseDown={(event) => event.button === 0 && props.onSelect(tab.id)}
            onDragStart={(event) => {
              event.dataTransfer.setData(TAB_TYPE, String(tab.id));
              event.dataTransfer.effectAllowed = "move";
              setDraggedTab(tab.id);
            }}
            onDragEnd={() => {
              setDraggedTab(null);
              setDropTarget(null);
            }}
            onDragOver={(event) => {
              if (!accepts(event, tab.id)) return;
              event.preventDefault();
              event.dataTransfer.dropEffect = "move";
              setDropTarget(tab.id);
            }}
            onDragLeave={() => setDropTarget((now) => (now === tab.id ? null : now))}
            onDrop={(event) => {
              event.preventDefault();
              setDropTarget(null);
              const moved = event.dataTransfer.getData(TAB_TYPE);
              if (moved) {
                if (Number(moved) !== tab.id) props.onReorder(Number(moved), tab.id);
              } else if (draggedPaneId !== null) {
                props.onPaneDrop(draggedPaneId, tab.id);
              }
            }}
          >
            <TabIcon icon={props.tabIcon(tab)} />
            {activity !== "idle" && <ActivityDot state={activity} />}
            {editing === tab.id ? (
              <RenameField
                initial={label}
                onDone={(text) => {
                  setEditing(null);
                  if (text !== null) props.onRename(tab.id, text);
                  props.keyboardBack();
                }}
              />
            ) : (
              <span className="tab-label" title={label} onDoubleClick={() => setEditing(tab.id)}>
                {allExited ? `• ${label}` : label}
              </span>
            )}
            <button
              type="button"
              className="tab-close"
              title={props.closeHint}
              aria-label={props.closeHint}
              onMouseDown={(event) => event.stopPropagation()}
              onClick={() => props.onRequestClose(tab.id)}
            >
              ×
            </button>
          </div>
        );
      })}
    </div>
  );
}

function ActivityDot({ state }: { state: Exclude<PaneActivity, "idle"> }) {
  const { L } = useL();
  const title = {
    awaiting: L("確認をお待ちしています", "Waiting for your confirmation"),
    finished: L("処理が終わりました", "Finished"),
    running: L("このタブで処理中です", "Running in this tab"),
  }[state];
  return <span className={`tab-dot tab-dot-${state}`} title={title} role="img" aria-label={title} />;
}

/** The inline name field: Return or leaving stores the text, Escape gives null. */
function RenameField({ initial, onDone }: { initial: string; onDone(text: string | null): void }) {
  const finished = useRef(false);
  const finish = (text: string | null) => {
    if (finished.current) return;
    finished.current = true;
    onDone(text);
  };
  return (
    <input
      className="tab-rename"
      defaultValue={initial}
      autoFocus
      onFocus={(event) => event.currentTarget.select()}
      onMouseDown={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        if (event.nativeEvent.isComposing) return;
        if (event.key === "Enter") finish(event.currentTarget.value);
        else if (event.key === "Escape") finish(null);
        else return;
        event.preventDefault();
        event.stopPropagation();
      }}
      onBlur={(event) => finish(event.currentTarget.value)}
    />
  );
}
