// The workspace's own questions: quitting while terminals are busy, restarting, closing a busy pane,
// tab or window.
// Their states live here; DialogsHost shows them.
import { useMemo, useRef, useState } from "react";
import { inDesktopWindow, invoke, listen, RECONNECTED_EVENT, restartApp } from "../../bridge";
import { leafIds } from "../layoutTree";
import { reloadPage } from "../leaveGuard";
import { programNames, type RunningPrograms } from "../running";
import { useSubscription } from "../subscription";
import type { SessionControl } from "../useSessionWriter";
import type { Tab } from "../workspaceLayout";

export interface DialogsBridge {
  onQuitRequested(handler: (busy: unknown) => void): Promise<() => void>;
  quitNow(): Promise<unknown>;
  /** The user kept the programs running. */
  quitCancelled(): Promise<unknown>;
  restart(): Promise<unknown>;
  /** The desktop window manager asked to close this window while programs run in it. */
  onWindowCloseRequested(handler: (programs: unknown) => void): Promise<() => void>;
  /** Closes this window: the user confirmed stopping its programs. */
  closeWindowNow(): Promise<unknown>;
}

const bridgeDialogs: DialogsBridge = {
  onQuitRequested: (handler) => listen<unknown>("app://quit-requested", handler),
  quitNow: () => invoke("app_quit_now"),
  quitCancelled: () => invoke("app_quit_cancel"),
  restart: () => {
    // A browser page stays while the program restarts on the same address; once its bridge is
    // back it loads again, so that the new run builds it afresh.
    if (!inDesktopWindow()) void listen(RECONNECTED_EVENT, reloadPage);
    return restartApp();
  },
  onWindowCloseRequested: (handler) => listen<unknown>("window://close-requested", handler),
  closeWindowNow: () => invoke("window_close_now"),
};

/** What the dialogs read of the workspace and do to it. */
export interface DialogsWorkspace {
  tabs: readonly Tab[];
  /** The programs these panes run now. */
  runningIn(paneIds: readonly number[]): Promise<RunningPrograms>;
  tabLabel(tab: Tab): string;
  closeTab(tabId: number): void;
  closePane(tabId: number, paneId: number): void;
  /** Gives the keyboard back to the active terminal once the dialog is gone. */
  focusActive(): void;
}

/** A close of a pane (paneId set) or a whole tab, waiting for the user's answer. */
export interface PendingClose {
  tabId: number;
  paneId: number | null;
  label: string;
  running: number;
  /** The names of the programs that closing stops. */
  programs: string[];
  sessions: string[];
}

/** A close of the whole window by the window manager, waiting for the user's answer. */
export interface PendingWindowClose {
  running: number;
  programs: string[];
}

export interface Dialogs {
  /** Busy count of the quit question; 0 while it is hidden. */
  quitBusy: number;
  confirmQuit(): void;
  cancelQuit(): void;
  restart: { open: boolean; busy: number };
  openRestart(): Promise<void>;
  keepAndRestart(): void;
  restartFresh(): void;
  cancelRestart(): void;
  pendingClose: PendingClose | null;
  /** Closes the pane, or the whole tab without a pane, asking first while something runs there. */
  requestClose(tabId: number, paneId?: number): Promise<void>;
  confirmClose(): void;
  cancelClose(): void;
  pendingWindowClose: PendingWindowClose | null;
  confirmWindowClose(): void;
  cancelWindowClose(): void;
}

/** A busy count from the native side: a whole number, at least 1 (the exit was held for a reason). */
export function quitCount(payload: unknown): number {
  const n = typeof payload === "number" && Number.isFinite(payload) ? Math.floor(payload) : 0;
  return Math.max(1, n);
}

/**
 * The native side's list of what closing the window stops, one program name per busy terminal;
 * entries that are not names are left out, and it counts at least 1 (the close was held for a reason).
 */
export function windowCloseOf(payload: unknown): PendingWindowClose {
  const names = Array.isArray(payload) ? payload.filter((n): n is string => typeof n === "string" && n !== "") : [];
  return { running: Math.max(1, names.length), programs: [...new Set(names)] };
}

const allPanes = (tabs: readonly Tab[]) => tabs.flatMap((t) => leafIds(t.root));

export function useDialogs(workspace: DialogsWorkspace, session: SessionControl, bridge: DialogsBridge = bridgeDialogs): Dialogs {
  const [quitBusy, setQuitBusy] = useState(0);
  const [restart, setRestart] = useState({ open: false, busy: 0 });
  const [pendingClose, setPendingClose] = useState<PendingClose | null>(null);
  const [pendingWindowClose, setPendingWindowClose] = useState<PendingWindowClose | null>(null);
  const latest = useRef({ workspace, session, bridge, pendingClose });
  latest.current = { workspace, session, bridge, pendingClose };

  useSubscription(bridge.onQuitRequested, (busy) => setQuitBusy(quitCount(busy)));
  useSubscription(bridge.onWindowCloseRequested, (programs) => setPendingWindowClose(windowCloseOf(programs)));

  const operations = useMemo(() => {
    const closed = () => latest.current.workspace.focusActive();
    const restartNow = () => latest.current.bridge.restart().catch(() => {});
    const closeNow = ({ tabId, paneId }: Pick<PendingClose, "tabId" | "paneId">) => {
      const { closeTab, closePane } = latest.current.workspace;
      if (paneId === null) closeTab(tabId);
      else closePane(tabId, paneId);
    };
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
        latest.current.bridge.quitCancelled().catch(() => {});
      },
      openRestart: async () => {
        const { tabs, runningIn } = latest.current.workspace;
        const running = await runningIn(allPanes(tabs));
        setRestart({ open: true, busy: running.size });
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
      requestClose: async (tabId: number, paneId?: number) => {
        const { tabs, tabLabel, runningIn } = latest.current.workspace;
        const tab = tabs.find((t) => t.id === tabId);
        if (!tab) return;
        const target = { tabId, paneId: paneId ?? null };
        const running = await runningIn(paneId === undefined ? leafIds(tab.root) : [paneId]);
        if (running.size === 0) return closeNow(target);
        setPendingClose({ ...target, label: tabLabel(tab), running: running.size, programs: programNames(running), sessions: [] });
      },
      confirmClose: () => {
        const pending = latest.current.pendingClose;
        setPendingClose(null);
        if (pending) closeNow(pending);
        closed();
      },
      cancelClose: () => {
        setPendingClose(null);
        closed();
      },
      confirmWindowClose: () => {
        setPendingWindowClose(null);
        latest.current.bridge.closeWindowNow().catch(() => {});
      },
      cancelWindowClose: () => {
        setPendingWindowClose(null);
        closed();
      },
    };
  }, []);

  return { quitBusy, restart, pendingClose, pendingWindowClose, ...operations };
}
