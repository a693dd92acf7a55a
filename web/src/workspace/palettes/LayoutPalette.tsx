import "./palettes.css";
import { useEffect, useState, type DragEvent } from "react";
import { useL } from "../../i18n/LangProvider";
import type { Side } from "../layoutTree";
import { DropZones } from "../paneFrame/DropZones";
import { PANE_DRAG_TYPE } from "../paneFrame/paneDrag";
import { lookStyle } from "../switcher/lookStyle";
import type { TerminalEntry } from "../switcher/terminalEntries";
import type { Tab } from "../workspaceLayout";

const TAB_DRAG_TYPE = "text/tab";

export interface LayoutPaletteProps {
  tabs: readonly Tab[];
  activeTabId: number;
  entries: readonly TerminalEntry[];
  tabLabel(tab: Tab): string;
  tabIcon(tab: Tab): string;
  movePane(paneId: number, target: number, side: Side | "swap"): void;
  movePaneToTabId(paneId: number, tabId: number): void;
  reorderTabs(movedId: number, placeId: number): void;
  setActivePane(tabId: number, paneId: number): void;
  close(): void;
  /** Gives the terminal the keyboard back once the palette is gone. */
  restoreFocus(): void;
}

const carries = (event: DragEvent, type: string) => event.dataTransfer.types.includes(type);

/** Every tab's panes as a map, for moving panes between places and tabs and reordering tabs by drag and drop. */
export function LayoutPalette(props: LayoutPaletteProps) {
  const { L, Lf } = useL();
  const [draggedPane, setDraggedPane] = useState<number | null>(null);
  const [draggedTab, setDraggedTab] = useState<number | null>(null);
  const [overHeading, setOverHeading] = useState<number | null>(null);
  const { restoreFocus } = props;
  useEffect(() => () => restoreFocus(), [restoreFocus]);

  const endDrag = () => {
    setDraggedPane(null);
    setDraggedTab(null);
    setOverHeading(null);
  };
  const acceptsHeadingDrop = (event: DragEvent) => carries(event, PANE_DRAG_TYPE) || carries(event, TAB_DRAG_TYPE);

  return (
    <div className="palette-layer layout-layer" onPointerDown={(event) => event.target === event.currentTarget && props.close()}>
      <div className="layout-palette" role="dialog" aria-label={L("配置を並べ替える", "Rearrange layout")} data-testid="layout-palette">
        <header className="layout-head">
          <h2>{L("配置を並べ替える", "Rearrange layout")}</h2>
          <button type="button" className="layout-close" title={L("閉じる (Esc)", "Close (Esc)")} onClick={props.close}>
            ×
          </button>
        </header>
        <p className="layout-hint">
          {L(
            "ペインを掴んで、置きたいペインの端へ落とすとその脇へ移ります。真ん中へ落とすと2つが入れ替わります。タブの見出しへ落とすとそのタブへ移ります。見出しどうしを入れ替えるとタブの順番が変わります。",
            "Drag a pane and drop it on the edge of another pane to move it beside that one, or on the middle to swap the two. Drop it on a tab heading to move it to that tab. Drag headings onto each other to reorder the tabs.",
          )}
        </p>
        <div className="layout-cards">
          {props.tabs.map((tab, i) => {
            const panes = props.entries.filter((e) => e.tabId === tab.id);
            const icon = props.tabIcon(tab);
            return (
              <section key={tab.id} className={`layout-card${tab.id === props.activeTabId ? " layout-card-active" : ""}`} data-tab-id={tab.id}>
                <div
                  className={`layout-heading${overHeading === tab.id ? " layout-heading-over" : ""}`}
                  draggable
                  title={L("ドラッグでタブの順番を変える", "Drag to reorder the tabs")}
                  onDragStart={(event) => {
                    event.dataTransfer.setData(TAB_DRAG_TYPE, String(tab.id));
                    event.dataTransfer.effectAllowed = "move";
                    setDraggedTab(tab.id);
                  }}
                  onDragEnd={endDrag}
                  onDragOver={(event) => {
                    if (!acceptsHeadingDrop(event)) return;
                    event.preventDefault();
                    event.dataTransfer.dropEffect = "move";
                    setOverHeading(tab.id);
                  }}
                  onDragLeave={() => setOverHeading((now) => (now === tab.id ? null : now))}
                  onDrop={(event) => {
                    event.preventDefault();
                    if (draggedPane !== null) props.movePaneToTabId(draggedPane, tab.id);
                    else if (draggedTab !== null && draggedTab !== tab.id) props.reorderTabs(draggedTab, tab.id);
                    endDrag();
                  }}
                >
                  <span className="layout-grip">⠿</span>
                  <span className="layout-number">{i + 1}</span>
                  {icon && <span className="layout-tab-icon">{icon}</span>}
                  <span className="layout-label">{props.tabLabel(tab)}</span>
                  <span className="layout-count">{panes.length === 1 ? L("1 個", "1 pane") : Lf("%d 個", "%d panes", panes.length)}</span>
                </div>
                <div className="layout-map">
                  {panes.map((pane) => (
                    <div
                      key={pane.paneId}
                      data-pane-id={pane.paneId}
                      className={[
                        "layout-pane",
                        tab.id === props.activeTabId && tab.activePane === pane.paneId ? "layout-pane-active" : "",
                        draggedPane === pane.paneId ? "layout-pane-dragged" : "",
                      ].join(" ")}
                      style={{
                        left: `${pane.rect.x * 100}%`,
                        top: `${pane.rect.y * 100}%`,
                        width: `${pane.rect.w * 100}%`,
                        height: `${pane.rect.h * 100}%`,
                      }}
                      title={L("ドラッグで移動／押すとそのターミナルへ", "Drag to move, click to go there")}
                      draggable
                      onDragStart={(event) => {
                        event.dataTransfer.setData(PANE_DRAG_TYPE, String(pane.paneId));
                        event.dataTransfer.effectAllowed = "move";
                        setDraggedPane(pane.paneId);
                      }}
                      onDragEnd={endDrag}
                      onClick={() => {
                        props.setActivePane(tab.id, pane.paneId);
                        props.close();
                      }}
                    >
                      <div className="layout-tile" style={lookStyle(pane.look)}>
                        <span className="layout-pane-icon">{pane.icon}</span>
                        <span className="layout-pane-title">{pane.paneTitle || "zsh"}</span>
                      </div>
                      {draggedPane !== null && draggedPane !== pane.paneId && (
                        <DropZones
                          onDrop={(side) => {
                            props.movePane(draggedPane, pane.paneId, side);
                            endDrag();
                          }}
                        />
                      )}
                    </div>
                  ))}
                </div>
              </section>
            );
          })}
        </div>
      </div>
    </div>
  );
}
