// The page's one door to the core. The rest of the page never knows which transport carries it.
import { createBridge, type Bridge } from "./bridge";
import { desktopHandler, desktopTransport, type DesktopGlobals } from "./desktopTransport";
import type { EventHandler } from "./events";
import { showReach } from "./connectionNotice";
import { bridgeUrl, SocketTransport } from "./socketTransport";
import type { EventSink, Transport } from "./transport";
import { WorkerSocket } from "./workerSocket";

export type { EventHandler } from "./events";
export { OUTPUT_EVENT, RECONNECTED_EVENT } from "./socketTransport";

const OPEN_WINDOW_EVENT = "host://open-window";

let current: Bridge | undefined;

function globals(): DesktopGlobals {
  return window as unknown as DesktopGlobals;
}

/** Whether the page runs in a desktop window (whose buttons are drawn over the page). */
export function inDesktopWindow(): boolean {
  return desktopHandler(globals()) !== undefined;
}

/**
 * This window's label: set by the desktop host, or the page address's `window` parameter (the main
 * page's address has none). A desktop window whose label cannot be read counts as an extra window
 * (""), so that only the real main window writes the saved session.
 */
export function windowLabel(): string {
  const scope = globals();
  if (desktopHandler(scope)) {
    const label: unknown = scope.__ORMAVEL_LABEL__;
    return typeof label === "string" ? label : "";
  }
  return new URL(window.location.href).searchParams.get("window") || "main";
}

const PAGE_ID_KEY = "ormavel.pageId";
let ownPageId: string | undefined;

/**
 * This page instance in a browser: kept (in this tab's session storage) only across a reload, so
 * the program hands a reloaded page the shells it had, and a page opened anew starts its own. ""
 * in a desktop window.
 */
export function pageId(): string {
  if (desktopHandler(globals())) return "";
  if (ownPageId !== undefined) return ownPageId;
  const navigation = performance.getEntriesByType?.("navigation")[0] as PerformanceNavigationTiming | undefined;
  let kept: string | null = null;
  try {
    kept = navigation?.type === "reload" ? sessionStorage.getItem(PAGE_ID_KEY) : null;
  } catch {
    // no storage: a new id each time
  }
  ownPageId = kept && /^[0-9a-f-]{36}$/.test(kept) ? kept : crypto.randomUUID();
  try {
    sessionStorage.setItem(PAGE_ID_KEY, ownPageId);
  } catch {
    // kept for this page only
  }
  return ownPageId;
}

/** A socket that would not open: is it this run's token the server refuses (a new run), or the server gone? */
async function tokenRefused(page: URL): Promise<boolean> {
  try {
    const probe = new URL("/files/-", page);
    probe.searchParams.set("token", page.searchParams.get("token") ?? "");
    return (await fetch(probe, { cache: "no-store" })).status === 403;
  } catch {
    return false;
  }
}

function openSocket(deliver: EventSink): Transport {
  const page = new URL(window.location.href);
  const url = bridgeUrl(page, windowLabel(), pageId());
  const transport = new SocketTransport(() => new WorkerSocket(url), deliver, {
    onState: (state, opened) => {
      showReach(state);
      if (state === "cut" && !opened) void tokenRefused(page).then((refused) => refused && showReach("refused"));
    },
  });
  window.addEventListener("focus", () => transport.reportFocus(true));
  window.addEventListener("blur", () => transport.reportFocus(false));
  transport.reportFocus(document.hasFocus());
  return transport;
}

function openTransport(deliver: EventSink): Transport {
  const handler = desktopHandler(globals());
  return handler ? desktopTransport(handler, deliver, globals()) : openSocket(deliver);
}

function bridge(): Bridge {
  if (current) return current;
  current = createBridge(openTransport);
  if (!desktopHandler(globals())) {
    // The server cannot open a browser tab itself; it asks a page to.
    void current.listen<{ url: string }>(OPEN_WINDOW_EVENT, ({ url }) => window.open(url, "_blank"));
  }
  return current;
}

/** Address under which the page may load one of the user's files (saved backgrounds). */
export function fileUrl(path: string): string {
  const page = new URL(window.location.href);
  const url = new URL(`/files/${encodeURIComponent(path)}`, page);
  const token = page.searchParams.get("token");
  if (token) url.searchParams.set("token", token);
  return url.toString();
}

/** Opens the transport now rather than on the first call. */
export function connect(): void {
  bridge();
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge().invoke<T>(cmd, args);
}

export function listen<T>(event: string, handler: EventHandler<T>): Promise<() => void> {
  return bridge().listen<T>(event, handler);
}

/** This many more bytes of the session's output have been parsed; the core may send that much more. */
export function ackOutput(id: number, bytes: number): void {
  bridge().ack(id, bytes);
}

export const startDragging = () => invoke<void>("builtin.window.start_dragging");
export const toggleMaximize = () => invoke<void>("builtin.window.toggle_maximize");
export const readClipboardText = () => invoke<string | null>("builtin.clipboard.read_text");
export const writeClipboardText = (text: string) => invoke<void>("builtin.clipboard.write_text", { text });
export const readPrimaryText = () => invoke<string | null>("builtin.clipboard.read_primary_text");
export const writePrimaryText = (text: string) => invoke<void>("builtin.clipboard.write_primary_text", { text });
export const restartApp = () => invoke<void>("builtin.process.restart");
export const appVersion = () => invoke<string>("builtin.app.version");
export const emitEvent = (event: string, payload?: unknown) =>
  invoke<void>("builtin.event.emit", { event, payload: payload ?? null });
