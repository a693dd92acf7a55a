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

/** connected; cut off (the socket closed, reconnecting); silent (open, but the core stopped answering). */
export type LinkState = "connected" | "cut" | "silent";

/** Told once the bridge is back after it was cut off: the core may have lost the page's sessions' output in between. */
export const RECONNECTED_EVENT = "bridge://reconnected";

export const HEARTBEAT_MS = 2_000;
/** No frame at all for this long: the core is taken to have stopped answering. */
export const SILENCE_MS = 6_000;
const RETRY_MS = [250, 500, 1_000, 2_000, 4_000];

export interface SocketOptions {
  /** The link's state changed; `opened` tells whether the last attempt opened at all. */
  onState?(state: LinkState, opened: boolean): void;
}

/**
 * The bridge over a WebSocket to the core. Frames written before the socket opens wait in order.
 * A socket that closes is opened again with backoff; calls waiting when it closed are refused, later
 * ones wait for the new socket. Pings show whether the core still answers.
 */
export class SocketTransport implements Transport {
  private readonly pending = new Map<number, Pending>();
  private waiting: string[] = [];
  private socket: SocketLike;
  private open = false;
  private everOpened = false;
  private attempts = 0;
  private nextId = 1;
  private pings = 0;
  private lastHeard = Date.now();
  private state: LinkState = "connected";

  constructor(
    private readonly connect: () => SocketLike,
    private readonly deliver: EventSink,
    private readonly options: SocketOptions = {},
    private readonly timers: Pick<typeof globalThis, "setTimeout" | "setInterval"> = globalThis,
  ) {
    this.socket = this.attach();
    this.timers.setInterval(() => this.heartbeat(), HEARTBEAT_MS);
  }

  call(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.write({ id, cmd, args });
    });
  }

  ack(id: number, bytes: number): void {
    // Acknowledgements for a lost socket are of no use to the next one.
    if (this.open) this.write({ ack: [id, bytes] });
  }

  /** Tells the core whether this window has the focus. */
  reportFocus(focused: boolean): void {
    this.write({ focus: focused });
  }

  private attach(): SocketLike {
    const socket = this.connect();
    // A session's output comes as binary frames: [u32 little-endian session id][the raw bytes].
    socket.binaryType = "arraybuffer";
    socket.onopen = () => this.opened();
    socket.onmessage = (ev) => this.receive(ev.data);
    socket.onclose = () => this.closed();
    return socket;
  }

  private write(frame: object): void {
    const text = JSON.stringify(frame);
    if (this.open) this.socket.send(text);
    else this.waiting.push(text);
  }

  private opened(): void {
    this.open = true;
    this.attempts = 0;
    this.lastHeard = Date.now();
    const waiting = this.waiting;
    this.waiting = [];
    for (const text of waiting) this.socket.send(text);
    this.setState("connected", true);
    if (this.everOpened) this.deliver(RECONNECTED_EVENT, null);
    this.everOpened = true;
  }

  private closed(): void {
    const opened = this.open;
    this.open = false;
    for (const waiter of this.pending.values()) waiter.reject(CONNECTION_CLOSED);
    this.pending.clear();
    this.waiting = this.waiting.filter((text) => !text.startsWith('{"id"'));
    this.setState("cut", opened);
    const delay = RETRY_MS[Math.min(this.attempts++, RETRY_MS.length - 1)];
    this.timers.setTimeout(() => (this.socket = this.attach()), delay);
  }

  private heartbeat(): void {
    if (!this.open) return;
    this.socket.send(JSON.stringify({ ping: ++this.pings }));
    if (Date.now() - this.lastHeard > SILENCE_MS) this.setState("silent", true);
  }

  private setState(state: LinkState, opened: boolean): void {
    if (state === this.state && state !== "cut") return;
    this.state = state;
    this.options.onState?.(state, opened);
  }

  private receive(data: unknown): void {
    this.lastHeard = Date.now();
    if (this.state === "silent") this.setState("connected", true);
    if (data instanceof ArrayBuffer) return this.receiveOutput(data);
    let frame: Reply | EventFrame | { pong: number };
    try {
      frame = JSON.parse(String(data));
    } catch {
      console.warn("bridge: a frame that is not JSON was ignored");
      return;
    }
    if ("pong" in frame) return;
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
}

/** ws://host/bridge?token=...&window=...&page=... for the page at `page`. */
export function bridgeUrl(page: URL, label: string, pageId: string): string {
  const url = new URL("/bridge", page);
  url.protocol = page.protocol === "https:" ? "wss:" : "ws:";
  url.search = new URLSearchParams({ token: page.searchParams.get("token") ?? "", window: label, page: pageId }).toString();
  return url.toString();
}
