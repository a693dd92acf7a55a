// The workspace's own questions: quitting while terminals are busy, restarting, closing a busy tab.
// Their states live here; DialogsHost shows them.
import { useMemo, useRef, useState } from "react";
import { inDesktopWindow, invoke, listen, RECONNECTED_EVENT, restartApp } from "../../bridge";
import { leafIds } from "../layoutTree";
import { useSubscription } from "../subscription";
import type { SessionControl } from "../useSessionWriter";
import type { Tab } from "../workspaceLayout";

export interface DialogsBridge {
  onQuitRequested(handler: (busy: unknown) => void): Promise<() => void>;
  quitNow(): Promise<unknown>;
  restart(): Promise<unknown>;
}

const bridgeDialogs: DialogsBridge = {
  onQuitRequested: (handler) => listen<unknown>("app://quit-requested", handler),
  quitNow: () => invoke("app_quit_now"),
  restart: () => {
    // A browser page stays while the program restarts on the same address; once its bridge is
    // back it loads again, so that the new run builds it afresh.
    if (!inDesktopWindow()) void listen(RECONNECTED_EVENT, () => window.location.reload());
    return restartApp();
  },
};

/** What the dialogs read of the workspace and do to it. */
export interface DialogsWorkspace {
  tabs: readonly Tab[];
  runningPanes: ReadonlySet<number>;
  tabLabel(tab: Tab): string;
  closeTab(tabId: number): void;
  /** Gives the keyboard back to the active terminal once the dialog is gone. */
  focusActive(): void;
}

export interface PendingTabClose {
  tabId: number;
  label: string;
  running: number;
  sessions: string[];
}

export interface Dialogs {
  /** Busy count of the quit question; 0 while it is hidden. */
  quitBusy: number;
  confirmQuit(): void;
  cancelQuit(): void;
  restart: { open: boolean; busy: number };
  openRestart(): void;
  keepAndRestart(): void;
  restartFresh(): void;
  cancelRestart(): void;
  pendingTabClose: PendingTabClose | null;
  requestCloseTab(tabId: number): void;
  confirmTabClose(): void;
  cancelTabClose(): void;
}

/** A busy count from the native side: a whole number, at least 1 (the exit was held for a reason). */
export function quitCount(payload: unknown): number {
  const n = typeof payload === "number" && Number.isFinite(payload) ? Math.floor(payload) : 0;
  return Math.max(1, n);
}

const runningIn = (paneIds: readonly number[], running: ReadonlySet<number>) =>
  paneIds.filter((id) => running.has(id)).length;

export function useDialogs(workspace: DialogsWorkspace, session: SessionControl, bridge: DialogsBridge = bridgeDialogs): Dialogs {
  const [quitBusy, setQuitBusy] = useState(0);
  const [restart, setRestart] = useState({ open: false, busy: 0 });
  const [pendingTabClose, setPendingTabClose] = useState<PendingTabClose | null>(null);
  const latest = useRef({ workspace, session, bridge, pendingTabClose });
  latest.current = { workspace, session, bridge, pendingTabClose };

  useSubscription(bridge.onQuitRequested, (busy) => setQuitBusy(quitCount(busy)));

  const operations = useMemo(() => {
    const closed = () => latest.current.workspace.focusActive();
    const restartNow = () => latest.current.bridge.restart().catch(() => {});
    return {
      confirmQuit: () => {
        setQuitBusy(0);
        closed();
        latest.current.session.flushNow();
        latest.current.bridge.quitNow().catch(() => {});
      },
      cancelQuit: () => {
        setQuitBusy(0);
        closed();
      },
      openRestart: () => {
        const { tabs, runningPanes } = latest.current.workspace;
        setRestart({ open: true, busy: runningIn(tabs.flatMap((t) => leafIds(t.root)), runningPanes) });
      },
      keepAndRestart: () => {
        setRestart({ open: false, busy: 0 });
        closed();
        latest.current.session.flushNow();
        restartNow();
      },
      restartFresh: () => {
        setRestart({ open: false, busy: 0 });
        closed();
        latest.current.session.discard();
        restartNow();
      },
      cancelRestart: () => {
        setRestart({ open: false, busy: 0 });
        closed();
      },
      requestCloseTab: (tabId: number) => {
        const { tabs, runningPanes, tabLabel, closeTab } = latest.current.workspace;
        const tab = tabs.find((t) => t.id === tabId);
        if (!tab) return;
        const running = runningIn(leafIds(tab.root), runningPanes);
        if (running === 0) return closeTab(tabId);
        setPendingTabClose({ tabId, label: tabLabel(tab), running, sessions: [] });
      },
      confirmTabClose: () => {
        const pending = latest.current.pendingTabClose;
        setPendingTabClose(null);
        if (pending) latest.current.workspace.closeTab(pending.tabId);
        closed();
      },
      cancelTabClose: () => {
        setPendingTabClose(null);
        closed();
      },
    };
  }, []);

  return { quitBusy, restart, pendingTabClose, ...operations };
}
