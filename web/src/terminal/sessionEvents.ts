// A pane's share of "pty://output" and "pty://exit": only the payloads of its own session.
import { OUTPUT_EVENT } from "../bridge";
import { base64ToBytes, type PtyPort } from "./ptyCommands";

export { OUTPUT_EVENT };
export const EXIT_EVENT = "pty://exit";
/** {id}: this page took the session over; output heard before it is in the spawn reply's replay. */
export const RESUMED_EVENT = "pty://resumed";

/** The bytes themselves from the socket's binary frames; base64 text from the desktop window and the daemon. */
interface OutputPayload {
  id: number;
  data: Uint8Array | string;
}
interface ExitPayload {
  id: number;
}

export interface SessionEventSink {
  output(bytes: Uint8Array): void;
  exit(): void;
}

type Held =
  | { kind: "output"; payload: OutputPayload }
  | { kind: "exit"; payload: ExitPayload }
  | { kind: "resumed"; payload: ExitPayload };

/**
 * Listens before the session exists: a shell may print before its spawn reply arrives, so
 * everything heard until then is held and, once the id is known, that session's part is
 * handed on in arrival order.
 */
export class SessionEvents {
  private held: Held[] | null = [];
  private target: { id: number; sink: SessionEventSink } | null = null;
  private readonly stops: (() => void)[] = [];
  private closed = false;

  static async open(port: PtyPort): Promise<SessionEvents> {
    const events = new SessionEvents();
    const stops = await Promise.all([
      port.listen<OutputPayload>(OUTPUT_EVENT, (payload) => events.take({ kind: "output", payload })),
      port.listen<ExitPayload>(EXIT_EVENT, (payload) => events.take({ kind: "exit", payload })),
      port.listen<ExitPayload>(RESUMED_EVENT, (payload) => events.take({ kind: "resumed", payload })),
    ]);
    events.stops.push(...stops);
    return events;
  }

  /** From now on, this session's events go to the sink, starting with those already held. */
  bind(id: number, sink: SessionEventSink): void {
    if (this.closed) return;
    let held = this.held ?? [];
    // A session taken over: what came before the marker is in the replay already.
    const marker = held.findIndex((event) => event.kind === "resumed" && event.payload.id === id);
    if (marker >= 0) held = held.slice(marker + 1);
    this.held = null;
    this.target = { id, sink };
    for (const event of held) this.deliver(event);
  }

  close(): void {
    this.closed = true;
    this.held = null;
    this.target = null;
    for (const stop of this.stops.splice(0)) stop();
  }

  private take(event: Held): void {
    if (this.closed) return;
    if (this.held) this.held.push(event);
    else this.deliver(event);
  }

  private deliver(event: Held): void {
    if (!this.target || event.payload.id !== this.target.id) return;
    if (event.kind === "resumed") return;
    if (event.kind === "exit") return this.target.sink.exit();
    const { data } = event.payload;
    if (typeof data === "string") this.target.sink.output(base64ToBytes(data));
    else if (ArrayBuffer.isView(data)) this.target.sink.output(data);
  }
}
