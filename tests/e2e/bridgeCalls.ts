// What a page asked of the program over its bridge socket, seen from the browser's side: lets a
// test wait until a poll has had its next turn instead of sleeping for the poll's interval.
import type { Page, WebSocket } from "playwright-core";

interface Call {
  cmd: string;
  answered: boolean;
}

const callsOf = new WeakMap<Page, Call[]>();

/** Starts recording a page's calls; call before the page loads (the socket opens at load). */
export function recordBridgeCalls(page: Page): void {
  const calls: Call[] = [];
  callsOf.set(page, calls);
  page.on("websocket", (socket: WebSocket) => {
    // Call ids count from 1 again on every socket (a reload, a reconnect).
    const byId = new Map<number, Call>();
    socket.on("framesent", ({ payload }) => {
      const frame = parseFrame(payload);
      if (typeof frame?.id !== "number" || typeof frame.cmd !== "string") return;
      const call = { cmd: frame.cmd, answered: false };
      byId.set(frame.id, call);
      calls.push(call);
    });
    socket.on("framereceived", ({ payload }) => {
      const frame = parseFrame(payload);
      if (typeof frame?.id !== "number" || !("ok" in frame)) return;
      const call = byId.get(frame.id);
      if (call) call.answered = true;
    });
  });
}

function parseFrame(payload: string | Buffer): Record<string, unknown> | null {
  if (typeof payload !== "string" || !payload.startsWith("{")) return null;
  try {
    return JSON.parse(payload) as Record<string, unknown>;
  } catch {
    return null;
  }
}

/** A point in the page's calls: what is sent after it is newer. */
export const callMark = (page: Page): number => callsOf.get(page)?.length ?? 0;

/** How many calls of `cmd` sent after `mark` have been answered. */
export function answeredSince(page: Page, cmd: string, mark: number): number {
  const calls = callsOf.get(page) ?? [];
  return calls.slice(mark).filter((call) => call.cmd === cmd && call.answered).length;
}
