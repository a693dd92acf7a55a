import { EventRegistry, type EventHandler } from "./events";
import { messageOf, type EventSink, type Transport } from "./transport";

export interface Bridge {
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: EventHandler<T>): Promise<() => void>;
  ack(id: number, bytes: number): void;
}

/** Ties a transport to the page's listener registry. */
export function createBridge(open: (deliver: EventSink) => Transport): Bridge {
  const events = new EventRegistry();
  const transport = open((event, payload) => events.dispatch(event, payload));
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
    ack: (id, bytes) => transport.ack(id, bytes),
  };
}
