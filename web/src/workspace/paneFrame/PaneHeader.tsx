import { useRef, type SyntheticEvent } from "react";
import { useL } from "../../i18n/LangProvider";
import type { Profile } from "../../settings/settingsRecords";
import { withKeyHint, withKeyMarks } from "../keybindings";
import { ActivityMark } from "../titlebar/ActivityMark";
import type { PaneActivity } from "../titlebar/activity";
import { ProfilePicker } from "../titlebar/ProfilePicker";
import { ctrlIsDown, useCtrlHeld } from "./ctrlKey";
import { PANE_DRAG_TYPE } from "./paneDrag";
import { SessionChip } from "./SessionChip";

export interface PaneHeaderProps {
  paneId: number;
  focused: boolean;
  /** In display order. */
  profiles: readonly Profile[];
  profileId: string;
  title: string;
  exited: boolean;
  activity: PaneActivity;
  zoomed: boolean;
  /** The agent session's name, "" when none runs here. */
  sessionName: string;
  /** The session that instructed it, "" when none. */
  linkParent: string;
  /** How the zoom and close keys are written, "" when unbound. */
  zoomKey: string;
  closeKey: string;
  /** How the session links' key is written, "" when unbound. */
  linksKey: string;
  /** Whether the press that led here was a Control-click, which starts no drag. */
  ctrlClicked(): boolean;
  onActivate(): void;
  onSetProfile(profileId: string): void;
  onToggleZoom(): void;
  onClose(): void;
  onDragStart(): void;
  onDragEnd(): void;
}

/** Presses, double-clicks and drags on the header's buttons stay with them. */
const keepHere = (event: SyntheticEvent) => event.stopPropagation();

/** The row above a pane in a tab of several panes: it moves the pane, and names and controls it. */
export function PaneHeader(props: PaneHeaderProps) {
  const { L, Lf } = useL();
  const ctrlHeld = useCtrlHeld();
  const profileName = props.profiles.find((p) => p.id === props.profileId)?.name ?? "";
  const title = props.title === profileName ? "" : props.title;
  const zoomLabel = props.zoomed
    ? L("元の分割に戻す", "Restore the split layout")
    : L("このペインを画面いっぱいに広げる", "Expand this pane to the full window");
  const closeLabel = L("このペインを閉じる", "Close this pane");
  const dragging = useRef(false);

  return (
    <div
      className={props.focused ? "pane-header pane-header-focused" : "pane-header"}
      title={L("ドラッグでペインを移動／ダブルクリックで画面いっぱいに広げる", "Drag to move the pane, double-click to expand it to the full window")}
      draggable={!ctrlHeld}
      onMouseDown={props.onActivate}
      onDoubleClick={props.onToggleZoom}
      onDragStart={(event) => {
        if (ctrlIsDown(event) || props.ctrlClicked()) {
          event.preventDefault();
          return;
        }
        event.dataTransfer.setData(PANE_DRAG_TYPE, String(props.paneId));
        event.dataTransfer.effectAllowed = "move";
        dragging.current = true;
        props.onDragStart();
      }}
      onDragEnd={() => {
        if (!dragging.current) return;
        dragging.current = false;
        props.onDragEnd();
      }}
    >
      <span className="pane-header-grip" aria-hidden="true">
        ⠿
      </span>
      <ProfilePicker
        className="pane-header-profile"
        value={props.profileId}
        profiles={props.profiles}
        onChange={props.onSetProfile}
        title={L("このペインのプロファイルを変更", "Change this pane's profile")}
      />
      <span className="pane-header-title">
        {props.exited ? "• " : ""}
        {title}
      </span>
      {props.linkParent && (
        <span
          className="pane-header-link-parent"
          title={withKeyMarks(
            Lf(
              "このターミナルの Claude Code は %@ から指示を受けています（⌘⇧L で関係を一覧）",
              "The Claude Code here was instructed by %@ (⌘⇧L shows the links)",
              props.linkParent,
            ),
            [["⌘⇧L", "session_links"]],
            () => props.linksKey,
            L("なし", "None"),
          )}
        >
          ← {props.linkParent}
        </span>
      )}
      {props.sessionName && <SessionChip name={props.sessionName} floating={false} />}
      <ActivityMark state={props.activity} />
      <button
        type="button"
        className="pane-header-button pane-header-zoom"
        title={withKeyHint(zoomLabel, props.zoomKey)}
        aria-label={zoomLabel}
        aria-pressed={props.zoomed}
        draggable={false}
        onMouseDown={keepHere}
        onDoubleClick={keepHere}
        onDragStart={keepHere}
        onClick={props.onToggleZoom}
      >
        {props.zoomed ? "❐" : "⤢"}
      </button>
      <button
        type="button"
        className="pane-header-button pane-header-close"
        title={withKeyHint(closeLabel, props.closeKey)}
        aria-label={closeLabel}
        draggable={false}
        onMouseDown={keepHere}
        onDoubleClick={keepHere}
        onDragStart={keepHere}
        onClick={props.onClose}
      >
        ×
      </button>
    </div>
  );
}
