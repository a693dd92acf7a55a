import { useRef, type PointerEvent as ReactPointerEvent } from "react";
import { windowLabel } from "../bridge";
import type { PaneLink } from "../claude/sessionLinks";
import type { PaneNotifyHandlers } from "../notify/useNotifyEngine";
import { terminalSessionId } from "../terminal/paneIdentity";
import type { Profile } from "../settings/settingsRecords";
import type { ActivityTracker } from "./activityTracker";
import { leafIds, leafRects, placedSplits, type PlacedSplit, type Rect } from "./layoutTree";
import type { PaneDrag } from "./paneFrame/usePaneDrag";
import { PaneView } from "./PaneView";
import type { Workspace } from "./useWorkspace";
import { zoomedPaneOf } from "./workspaceLayout";

const percent = (fraction: number) => `${fraction * 100}%`;
const FULL: Rect = { x: 0, y: 0, w: 1, h: 1 };

interface WorkspaceViewProps {
  workspace: Workspace;
  persistent: boolean;
  focusFollowsMouse: boolean;
  /** In display order. */
  profiles: readonly Profile[];
  activity: ActivityTracker;
  notify: PaneNotifyHandlers;
  paneDrag: PaneDrag;
  keyHintOf(actionId: string): string;
  onShortcut(event: KeyboardEvent): boolean;
  onSearchResults(paneId: number, index: number, count: number): void;
  /** The folder's background when one matches the pane's folder, else the profile's. */
  paneBackground(paneId: number, profileBackground: string): string;
  onBackgroundMenu(paneId: number, x: number, y: number): void;
  /** The pane's close button: asks first while the pane runs something. */
  onClosePane(tabId: number, paneId: number): void;
  /** The Claude Code session running in the pane and who instructed it. */
  linkOf(paneId: number): PaneLink;
  /** Every command that ends in any pane, with its output. */
  onCommandDone(paneId: number, seconds: number, exitCode: number, output: string): void;
  /** A command that ended with a non-zero exit code, with its prompt line and output. */
  onCommandFailed(paneId: number, exitCode: number, text: string): void;
}

/**
 * Every pane of every tab, keyed by pane id and never unmounted by a tab switch, so a hidden tab
 * keeps its terminals and sessions.
 */
export function WorkspaceView(props: WorkspaceViewProps) {
  const { workspace, persistent, focusFollowsMouse, profiles, activity, notify, paneDrag, keyHintOf, onShortcut, onSearchResults } = props;
  const hostRef = useRef<HTMLDivElement>(null);
  const { layout, facts } = workspace;
  const active = layout.tabs.find((t) => t.id === layout.activeTabId) ?? layout.tabs[0];
  const zoomed = zoomedPaneOf(layout, active.id);
  const rects = leafRects(active.root);
  const inactiveDim = workspace.paneSettingsOf(active.activePane).inactiveDim;
  const label = windowLabel();
  const zoomKey = keyHintOf("zoom_pane");
  const closeKey = keyHintOf("close_pane");
  const linksKey = keyHintOf("session_links");

  const slots = layout.tabs.flatMap((tab) => {
    const ids = leafIds(tab.root);
    const tabRects = tab.id === active.id ? rects : leafRects(tab.root);
    return ids.map((paneId) => ({ tab, paneId, multiPane: ids.length > 1, rect: tabRects.get(paneId) ?? FULL }));
  });

  return (
    <div className="workspace-view" ref={hostRef}>
      {slots.map(({ tab, paneId, multiPane, rect: splitRect }) => {
        const visible = tab.id === active.id;
        const shown = visible && (zoomed === null || zoomed === paneId);
        const rect = zoomed === paneId ? FULL : splitRect;
        const settings = workspace.paneEffectiveSettings(paneId);
        const link = props.linkOf(paneId);
        const style = { left: percent(rect.x), top: percent(rect.y), width: percent(rect.w), height: percent(rect.h) };
        // A hidden pane keeps its place in its own tab's layout, out of sight, so its shell has the
        // size it will be shown at, from its start and through every resize of the window.
        return (
          <div key={paneId} className={shown ? "pane-slot" : "pane-slot pane-slot-hidden"} style={style}>
            <PaneView
              paneId={paneId}
              tabId={tab.id}
              termSessionId={terminalSessionId(label, tab.id, paneId)}
              logName={workspace.paneLogName(paneId)}
              focused={visible && tab.activePane === paneId}
              multiPane={multiPane}
              visible={shown}
              settings={{ ...settings, backgroundImage: props.paneBackground(paneId, settings.backgroundImage) }}
              inactiveDim={inactiveDim}
              cwdOverride={workspace.paneStartFolder(paneId)}
              folder={facts.paneCwds.get(paneId)}
              gen={facts.paneGen.get(paneId) ?? 0}
              persistent={persistent}
              focusFollowsMouse={focusFollowsMouse}
              profiles={profiles}
              profileId={workspace.paneProfileId(paneId)}
              exited={facts.exitedPanes.has(paneId)}
              title={facts.paneTitles.get(paneId) ?? ""}
              sessionName={link.sessionName}
              linkParent={link.linkParent}
              activity={activity.activity.get(paneId) ?? "idle"}
              zoomed={zoomedPaneOf(layout, tab.id) === paneId}
              dragging={paneDrag.paneId !== null}
              isDragSource={paneDrag.paneId === paneId}
              zoomKey={zoomKey}
              closeKey={closeKey}
              linksKey={linksKey}
              onActivate={workspace.setActivePane}
              onSetPaneProfile={workspace.switchPaneProfile}
              onClosePane={props.onClosePane}
              onToggleZoom={workspace.toggleZoomPane}
              onDragStartPane={paneDrag.start}
              onDragEndPane={paneDrag.end}
              onDropOnPane={paneDrag.dropOn}
              onShortcut={onShortcut}
              onCwd={workspace.handlePaneCwd}
              onTitle={workspace.setPaneTitle}
              onCommandStart={workspace.handleCommandStart}
              onCommandDone={(id, seconds, exitCode, output) => {
                workspace.handleCommandDone(id);
                props.onCommandDone(id, seconds, exitCode, output);
              }}
              onCommandFailed={props.onCommandFailed}
              onExit={(id) => {
                workspace.markPaneExited(id);
                activity.forgetPane(id);
                notify.handlePaneClosed(id);
              }}
              onOutput={(id) => {
                activity.noteOutput(id);
                notify.handleOutput(id);
              }}
              onBell={notify.handleBell}
              onNotifySignal={notify.handleNotifySignal}
              onUserInput={notify.handleUserInput}
              onControllerChange={workspace.handleControllerChange}
              onSearchResults={onSearchResults}
              onBackgroundMenu={props.onBackgroundMenu}
            />
          </div>
        );
      })}
      {zoomed === null &&
        placedSplits(active.root).map((split) => (
          <Resizer
            key={split.path || "root"}
            split={split}
            host={hostRef}
            onRatio={(ratio) => workspace.resizePane(active.id, split.path, ratio)}
          />
        ))}
    </div>
  );
}

function Resizer({ split, host, onRatio }: { split: PlacedSplit; host: React.RefObject<HTMLDivElement | null>; onRatio(ratio: number): void }) {
  const { rect, dir, ratio } = split;
  const style =
    dir === "row"
      ? { left: percent(rect.x + rect.w * ratio), top: percent(rect.y), height: percent(rect.h) }
      : { top: percent(rect.y + rect.h * ratio), left: percent(rect.x), width: percent(rect.w) };

  const drag = (event: ReactPointerEvent<HTMLDivElement>) => {
    const box = host.current?.getBoundingClientRect();
    if (!box) return;
    onRatio(
      dir === "row"
        ? ((event.clientX - box.left) / box.width - rect.x) / rect.w
        : ((event.clientY - box.top) / box.height - rect.y) / rect.h,
    );
  };

  return (
    <div
      className={`pane-resizer pane-resizer-${dir}`}
      style={style}
      onPointerDown={(event) => {
        event.preventDefault();
        event.currentTarget.setPointerCapture(event.pointerId);
      }}
      onPointerMove={(event) => {
        if (event.currentTarget.hasPointerCapture(event.pointerId)) drag(event);
      }}
    />
  );
}
