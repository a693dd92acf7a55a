// The cards the toast layer shows: at most a few, one per window and pane, newest last.

export const MAX_TOASTS = 4;
export const DISPLAY_MS = { ask: 12_000, done: 7_000 } as const;

export const CORNERS = ["top-right", "bottom-right", "top-left", "bottom-left"] as const;
export type Corner = (typeof CORNERS)[number];
/** Where the list sits while it is empty. */
export const DEFAULT_CORNER: Corner = "bottom-right";

export interface ToastNotice {
  key: string;
  source: string;
  paneId: number;
  kind: "ask" | "done";
  title: string;
  subtitle: string;
  body: string;
  icon: string;
  sound: string | null;
  placement: Corner;
  /** Arrival order on this page. */
  seq: number;
}

export interface ToastList {
  notices: readonly ToastNotice[];
  /** Payloads received so far, rejected ones included. */
  seq: number;
}

export const NO_TOASTS: ToastList = { notices: [], seq: 0 };

const text = (value: unknown) => (typeof value === "string" ? value : "");
const isCorner = (value: unknown): value is Corner => (CORNERS as readonly unknown[]).includes(value);

/** A pushed payload as a notice, or null when it cannot be shown. */
export function readNotice(payload: unknown, seq: number): ToastNotice | null {
  if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.source !== "string" || p.source === "") return null;
  if (typeof p.paneId !== "number" || !Number.isFinite(p.paneId)) return null;
  if (!isCorner(p.placement)) return null;
  return {
    key: `${p.source}:${p.paneId}`,
    source: p.source,
    paneId: p.paneId,
    kind: p.kind === "done" ? "done" : "ask",
    title: text(p.title),
    subtitle: text(p.subtitle),
    body: text(p.body),
    icon: text(p.icon),
    sound: typeof p.sound === "string" && p.sound !== "" ? p.sound : null,
    placement: p.placement,
    seq,
  };
}

/** The list after a payload: a pane's newer notice replaces its older one; the oldest go beyond the limit. */
export function receive(list: ToastList, payload: unknown): ToastList {
  const seq = list.seq + 1;
  const notice = readNotice(payload, seq);
  if (!notice) return { ...list, seq };
  const notices = [...list.notices.filter((n) => n.key !== notice.key), notice];
  return { notices: notices.slice(-MAX_TOASTS), seq };
}

export function dismiss(list: ToastList, key: string): ToastList {
  return { ...list, notices: list.notices.filter((n) => n.key !== key) };
}

/** The newest notice decides the corner; the newest card sits nearest that corner's edge. */
export function displayOrder(notices: readonly ToastNotice[]): { corner: Corner; cards: ToastNotice[] } {
  const oldestFirst = [...notices].sort((a, b) => a.seq - b.seq);
  const corner = oldestFirst.at(-1)?.placement ?? DEFAULT_CORNER;
  return { corner, cards: corner.startsWith("top") ? oldestFirst.reverse() : oldestFirst };
}
