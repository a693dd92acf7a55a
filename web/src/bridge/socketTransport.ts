import type { EventSink, Transport } from "./transport";

export const CONNECTION_CLOSED = "bridge connection closed";
export const OUTPUT_EVENT = "pty://output";

/** The part of a WebSocket this transport uses. */
export interface SocketLike {
  binaryType: BinaryType;
  send(data: string): void;
  onopen: ((this: never, ev: Event) => unknown) | null;
  onmessage: ((this: never, ev: MessageEvent) => unknown) | null;
  onclose: ((this: never, ev: CloseEvent) => unknown) | null;
}

interface Pending {
  resolve(value: unknown): void;
  reject(message: string): void;
}

type Reply = { id: number; ok: true; value: unknown } | { id: number; ok: false; error: string };
type EventFrame = { event: string; payload: unknown };

/** The bridge over a WebSocket to the core. Frames written before the socket opens wait in order. */
export class SocketTransport implements Transport {
  private readonly pending = new Map<number, Pending>();
  private waiting: string[] | null = [];
  private closed = false;
  private nextId = 1;

  constructor(
    private readonly socket: SocketLike,
    private readonly deliver: EventSink,
  ) {
    // A session's output comes as binary frames: [u32 little-endian session id][the raw bytes].
    socket.binaryType = "arraybuffer";
    socket.onopen = () => this.flush();
    socket.onmessage = (ev) => this.receive(ev.data);
    socket.onclose = () => this.fail();
  }

  call(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    if (this.closed) return Promise.reject(CONNECTION_CLOSED);
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.write({ id, cmd, args });
    });
  }

  ack(id: number, bytes: number): void {
    if (!this.closed) this.write({ ack: [id, bytes] });
  }

  /** Tells the core whether this window has the focus. */
  reportFocus(focused: boolean): void {
    if (!this.closed) this.write({ focus: focused });
  }

  private write(frame: object): void {
    const text = JSON.stringify(frame);
    if (this.waiting) this.waiting.push(text);
    else this.socket.send(text);
  }

  private flush(): void {
    const waiting = this.waiting ?? [];
    this.waiting = null;
    for (const text of waiting) this.socket.send(text);
  }

  private receive(data: unknown): void {
    if (data instanceof ArrayBuffer) return this.receiveOutput(data);
    let frame: Reply | EventFrame;
    try {
      frame = JSON.parse(String(data));
    } catch {
      console.warn("bridge: a frame that is not JSON was ignored");
      return;
    }
    if ("event" in frame) {
      this.deliver(frame.event, frame.payload);
      return;
    }
    const waiter = this.pending.get(frame.id);
    if (!waiter) return;
    this.pending.delete(frame.id);
    if (frame.ok) waiter.resolve(frame.value);
    else waiter.reject(frame.error);
  }

  private receiveOutput(frame: ArrayBuffer): void {
    if (frame.byteLength < 4) {
      console.warn("bridge: an output frame without a session id was ignored");
      return;
    }
    const id = new DataView(frame).getUint32(0, true);
    this.deliver(OUTPUT_EVENT, { id, data: new Uint8Array(frame, 4) });
  }

  private fail(): void {
    this.closed = true;
    this.waiting = null;
    for (const waiter of this.pending.values()) waiter.reject(CONNECTION_CLOSED);
    this.pending.clear();
  }
}

/** ws://host/bridge?token=...&window=... for the page at `page`. */
export function bridgeUrl(page: URL, label: string): string {
  const url = new URL("/bridge", page);
  url.protocol = page.protocol === "https:" ? "wss:" : "ws:";
  url.search = new URLSearchParams({ token: page.searchParams.get("token") ?? "", window: label }).toString();
  return url.toString();
}
