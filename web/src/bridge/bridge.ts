import { EventRegistry, type EventHandler } from "./events";
import { messageOf, type EventSink, type Transport } from "./transport";

export interface Bridge {
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: EventHandler<T>): Promise<() => void>;
  ack(id: number, bytes: number): void;
}

/**
 * Acknowledgements added up per session and sent once the current task is over: a terminal parses
 * many chunks in one go, and every frame sent costs the page's busy main thread.
 */
function gatheredAcks(send: (id: number, bytes: number) => void): (id: number, bytes: number) => void {
  const owed = new Map<number, number>();
  const flush = () => {
    const due = [...owed];
    owed.clear();
    for (const [id, bytes] of due) send(id, bytes);
  };
  return (id, bytes) => {
    if (owed.size === 0) queueMicrotask(flush);
    owed.set(id, (owed.get(id) ?? 0) + bytes);
  };
}

/** Ties a transport to the page's listener registry. */
export function createBridge(open: (deliver: EventSink) => Transport): Bridge {
  const events = new EventRegistry();
  const transport = open((event, payload) => events.dispatch(event, payload));
  const ack = gatheredAcks((id, bytes) => transport.ack(id, bytes));
  return {
    async invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
      try {
        return (await transport.call(cmd, args)) as T;
      } catch (reason) {
        throw messageOf(reason);
      }
    },
    async listen<T>(event: string, handler: EventHandler<T>): Promise<() => void> {
      return events.add(event, handler);
    },
    ack,
  };
}
