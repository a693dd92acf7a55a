// The window's notification engine for the workspace's life: its handlers for the panes, its unread
// marks, and the window's share of the launcher badge.
import { useEffect, useMemo, useRef, useState } from "react";
import { invoke } from "../bridge";
import { L } from "../i18n/language";
import type { LivePane, UnreadMap } from "../workspace/activityTracker";
import { badgeSender } from "./badge";
import { deliverNotice, type PaneFacts } from "./delivery";
import { desktopNotices, type Commands } from "./desktopNotice";
import { NotifyEngine } from "./engine";
import { noticeIcons } from "./noticeIcon";
import { notifySettingsStore } from "./notifySettings";
import type { NotifySignal } from "./signal";

export interface NotifyInputs {
  /** The panes of the active tab. */
  visiblePanes(): readonly number[];
  paneFacts(paneId: number): PaneFacts;
  screenLinesOf(paneId: number): readonly string[];
  livePanes(): readonly LivePane[];
}

export interface PaneNotifyHandlers {
  handleBell(paneId: number): void;
  handleNotifySignal(paneId: number, signal: NotifySignal): void;
  handleOutput(paneId: number): void;
  handleUserInput(paneId: number): void;
  handlePaneClosed(paneId: number): void;
}

const NO_UNREAD: UnreadMap = new Map();
const hasFocus = () => document.hasFocus();

export function useNotifyEngine(inputs: NotifyInputs, commands: Commands = invoke): PaneNotifyHandlers & { unread: UnreadMap } {
  const [unread, setUnread] = useState<UnreadMap>(NO_UNREAD);
  const latest = useRef(inputs);
  latest.current = inputs;
  const [engine] = useState(() => {
    const sendBadge = badgeSender(commands);
    sendBadge(NO_UNREAD);
    return new NotifyEngine(
      {
        settings: notifySettingsStore.get,
        hasFocus,
        visiblePanes: () => latest.current.visiblePanes(),
        screenLinesOf: (paneId) => latest.current.screenLinesOf(paneId),
        livePanes: () => latest.current.livePanes(),
        queryBusy: () => commands("pty_busy_ids"),
      },
      {
        unreadChanged: (next) => {
          setUnread(next);
          sendBadge(next);
        },
        deliver: (paneId, kind, summary) =>
          void deliverNotice(paneId, kind, summary, latest.current.paneFacts(paneId), {
            commands,
            desktop: desktopNotices,
            hasFocus: hasFocus(),
            settings: notifySettingsStore.get(),
            L,
            iconPath: (icon) => noticeIcons.pathOf(icon),
          }),
      },
    );
  });
  useEffect(() => () => engine.dispose(), [engine]);

  useEffect(() => {
    const seen = () => engine.panesSeen();
    window.addEventListener("focus", seen);
    return () => window.removeEventListener("focus", seen);
  }, [engine]);
  const visibleKey = inputs.visiblePanes().join(",");
  useEffect(() => engine.panesSeen(), [engine, visibleKey]);

  const handlers = useMemo(
    () => ({
      handleBell: (paneId: number) => engine.handleBell(paneId),
      handleNotifySignal: (paneId: number, signal: NotifySignal) => engine.handleNotifySignal(paneId, signal),
      handleOutput: (paneId: number) => engine.handleOutput(paneId),
      handleUserInput: (paneId: number) => engine.handleUserInput(paneId),
      handlePaneClosed: (paneId: number) => engine.handlePaneClosed(paneId),
    }),
    [engine],
  );
  return { ...handlers, unread };
}
