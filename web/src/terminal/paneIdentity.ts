// The names a pane's session goes by: the window number, the pane's UUID and the terminal session id.

/** "main" is 0; otherwise the label's digits when they make a number above 0; otherwise 1. */
export function windowNumber(label: string): number {
  if (label === "main") return 0;
  const digits = label.replace(/\D/g, "");
  const n = digits ? Number(digits) : NaN;
  return Number.isFinite(n) && n > 0 ? n : 1;
}

function randomUuid(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID().toUpperCase();
  const hex = Array.from({ length: 32 }, () => Math.floor(Math.random() * 16).toString(16));
  hex[12] = "4";
  hex[16] = "a";
  const s = hex.join("");
  return `${s.slice(0, 8)}-${s.slice(8, 12)}-${s.slice(12, 16)}-${s.slice(16, 20)}-${s.slice(20)}`.toUpperCase();
}

/** Page-wide and never emptied: a pane keeps its UUID for the life of the page. */
const paneUuids = new Map<number, string>();

export function readPaneUuid(paneId: number): string | undefined {
  return paneUuids.get(paneId);
}

/** A restored tab brings its panes' UUIDs; an empty one is ignored. */
export function setPaneUuid(paneId: number, uuid: string): void {
  if (uuid) paneUuids.set(paneId, uuid);
}

export function paneUuid(paneId: number): string {
  let uuid = paneUuids.get(paneId);
  if (!uuid) paneUuids.set(paneId, (uuid = randomUuid()));
  return uuid;
}

export function terminalSessionId(label: string, tabId: number, paneId: number): string {
  return `w${windowNumber(label)}t${tabId}p${paneId}:${paneUuid(paneId)}`;
}

/** The UUID field of a terminal session id; empty when it has none. */
export function snapshotKey(termSessionId: string): string {
  return termSessionId.split(":")[1] ?? "";
}
