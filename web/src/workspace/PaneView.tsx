import "../styles/paneFrame.css";
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { shownBackground } from "../settings/backgroundStore";
import { chromeColors, paneThemeVariables } from "../settings/colors";
import type { EffectiveSettings, Profile } from "../settings/settingsRecords";
import type { NotifySignal } from "../notify/signal";
import type { TerminalController } from "../terminal/terminalController";
import { TerminalView } from "../terminal/TerminalView";
import { ActivityMark } from "./titlebar/ActivityMark";
import type { PaneActivity } from "./titlebar/activity";
import { isCtrlClick } from "./paneFrame/ctrlKey";
import { DropZones, type DropSide } from "./paneFrame/DropZones";
import { clearFocusFollowSuspension, followsPointer } from "./paneFrame/focusFollow";
import { PaneHeader } from "./paneFrame/PaneHeader";
import { SessionChip } from "./paneFrame/SessionChip";

export interface PaneViewProps {
  paneId: number;
  tabId: number;
  termSessionId: string;
  logName: string;
  focused: boolean;
  multiPane: boolean;
  visible: boolean;
  settings: EffectiveSettings;
  /** The dimming of unfocused panes, one value for the window. */
  inactiveDim: number;
  /** In display order. */
  profiles: readonly Profile[];
  profileId: string;
  cwdOverride?: string;
  /** The last folder the pane's shell reported. */
  folder?: string;
  /** A new generation rebuilds the terminal with a new session. */
  gen: number;
  persistent: boolean;
  focusFollowsMouse: boolean;
  exited: boolean;
  /** The title the pane's programs set; "" for none. */
  title: string;
  activity: PaneActivity;
  zoomed: boolean;
  /** The agent session running here, and the one that instructed it; "" when none. */
  sessionName?: string;
  linkParent?: string;
  /** A pane drag is under way, and whether this pane is the one dragged. */
  dragging: boolean;
  isDragSource: boolean;
  zoomKey: string;
  closeKey: string;
  linksKey: string;
  onActivate(tabId: number, paneId: number): void;
  onSetPaneProfile(paneId: number, profileId: string): void;
  onClosePane(tabId: number, paneId: number): void;
  onToggleZoom(tabId: number, paneId: number): void;
  onDragStartPane(paneId: number): void;
  onDragEndPane(): void;
  onDropOnPane(paneId: number, side: DropSide): void;
  onShortcut(event: KeyboardEvent): boolean;
  onCwd(paneId: number, folder: string): void;
  onTitle(paneId: number, title: string): void;
  onExit(paneId: number): void;
  onCommandStart(paneId: number): void;
  onCommandDone(paneId: number, seconds: number, exitCode: number, output: string): void;
  onCommandFailed(paneId: number, exitCode: number, text: string): void;
  onOutput(paneId: number): void;
  onBell(paneId: number): void;
  onNotifySignal(paneId: number, signal: NotifySignal): void;
  onUserInput(paneId: number): void;
  onControllerChange(paneId: number, controller: TerminalController | null): void;
  onSearchResults(paneId: number, index: number, count: number): void;
  /** A secondary click without Control: the pane's background menu at the pointer. */
  onBackgroundMenu(paneId: number, x: number, y: number): void;
}

/** A pane's frame around its terminal: header, colours of its profile, background, focus ring, dimming and drop zones. */
export function PaneView(props: PaneViewProps) {
  const { paneId, tabId, settings, focused, multiPane } = props;
  const frameRef = useRef<HTMLDivElement>(null);
  const ctrlClicked = useRef(false);
  /** The session's shell, which names the pane until a program sets a title. */
  const [shell, setShell] = useState("");
  const latest = useRef(props);
  latest.current = props;

  // Before the terminal and the header see it: a Control-click does nothing but what Control-clicks are for.
  useEffect(() => {
    const frame = frameRef.current!;
    const onPress = (event: MouseEvent) => {
      ctrlClicked.current = isCtrlClick(event);
      if (ctrlClicked.current) event.preventDefault();
    };
    frame.addEventListener("mousedown", onPress, true);
    return () => frame.removeEventListener("mousedown", onPress, true);
  }, []);

  const activate = () => props.onActivate(tabId, paneId);
  const style = paneThemeVariables(chromeColors(settings)) as CSSProperties;
  const classes = ["pane-wrap", "pane-act", `pane-act-${props.activity}`];
  if (focused && multiPane) classes.push("pane-wrap-active");
  if (!multiPane) classes.push("pane-wrap-single");

  return (
    <div
      ref={frameRef}
      className={classes.join(" ")}
      data-pane-id={paneId}
      data-tab-id={tabId}
      style={style}
      onMouseEnter={() => {
        const now = latest.current;
        if (followsPointer({ focusFollowsMouse: now.focusFollowsMouse, focused: now.focused, dragging: now.dragging })) activate();
      }}
      onMouseLeave={clearFocusFollowSuspension}
      onContextMenu={(event) => {
        event.preventDefault();
        activate();
        if (!event.ctrlKey && !ctrlClicked.current) props.onBackgroundMenu(paneId, event.clientX, event.clientY);
      }}
    >
      {multiPane && (
        <PaneHeader
          paneId={paneId}
          focused={focused}
          profiles={props.profiles}
          profileId={props.profileId}
          title={props.title || shell}
          exited={props.exited}
          activity={props.activity}
          zoomed={props.zoomed}
          sessionName={props.sessionName ?? ""}
          linkParent={props.linkParent ?? ""}
          zoomKey={props.zoomKey}
          closeKey={props.closeKey}
          linksKey={props.linksKey}
          ctrlClicked={() => ctrlClicked.current}
          onActivate={activate}
          onSetProfile={(profileId) => props.onSetPaneProfile(paneId, profileId)}
          onToggleZoom={() => props.onToggleZoom(tabId, paneId)}
          onClose={() => props.onClosePane(tabId, paneId)}
          onDragStart={() => props.onDragStartPane(paneId)}
          onDragEnd={props.onDragEndPane}
        />
      )}
      <div className="pane-body">
        {shownBackground(settings.backgroundImage) && (
          <div className="pane-background" style={{ backgroundImage: `url("${shownBackground(settings.backgroundImage)}")`, opacity: settings.opacity }}>
            <div className="pane-background-dim" style={{ background: `rgba(0, 0, 0, ${settings.backgroundDim})` }} />
          </div>
        )}
        <TerminalView
          key={`${paneId}:${props.gen}`}
          termSessionId={props.termSessionId}
          logName={props.logName}
          persistent={props.persistent}
          settings={settings}
          cwdOverride={props.cwdOverride}
          folder={props.folder}
          visible={props.visible}
          focused={focused}
          onActivate={activate}
          onShortcut={props.onShortcut}
          onCwd={(folder) => props.onCwd(paneId, folder)}
          onTitle={(title) => props.onTitle(paneId, title)}
          onShell={setShell}
          onExit={() => props.onExit(paneId)}
          onCommandStart={() => props.onCommandStart(paneId)}
          onCommandDone={(seconds, exitCode, output) => props.onCommandDone(paneId, seconds, exitCode, output)}
          onCommandFailed={(exitCode, text) => props.onCommandFailed(paneId, exitCode, text)}
          onOutput={() => props.onOutput(paneId)}
          onBell={() => props.onBell(paneId)}
          onNotifySignal={(signal) => props.onNotifySignal(paneId, signal)}
          onUserInput={() => props.onUserInput(paneId)}
          onControllerChange={(controller) => props.onControllerChange(paneId, controller)}
          onSearchResults={(index, count) => props.onSearchResults(paneId, index, count)}
        />
        {multiPane && focused && <div className="pane-focus-ring" />}
        {multiPane && !focused && props.inactiveDim > 0 && (
          <div className="pane-dim" style={{ background: `rgba(0, 0, 0, ${props.inactiveDim})` }} />
        )}
        {!multiPane && <ActivityMark state={props.activity} floating />}
        {!multiPane && props.sessionName && <SessionChip name={props.sessionName} floating />}
        {props.dragging && !props.isDragSource && <DropZones onDrop={(side) => props.onDropOnPane(paneId, side)} />}
      </div>
    </div>
  );
}
