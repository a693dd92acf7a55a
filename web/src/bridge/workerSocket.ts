// The page's side of the bridge's WebSocket when a worker owns it (see socketWorker.ts).
import type { SocketLike } from "./socketTransport";

/** Page to worker: the address to open, once; then each text frame to send. */
export type ToSocketWorker = { open: string } | string;
/** Worker to page: the socket's state, or one frame it received. */
export type FromSocketWorker = { state: "open" | "closed" } | string | ArrayBuffer;

export interface WorkerLike {
  onmessage: ((event: MessageEvent<FromSocketWorker>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  postMessage(message: ToSocketWorker): void;
  terminate(): void;
}

function socketWorker(): WorkerLike {
  return new Worker(new URL("./socketWorker.ts", import.meta.url), { type: "module" });
}

/** A WebSocket opened by a worker of its own; the worker ends with the socket. */
export class WorkerSocket implements SocketLike {
  // Output frames always come as ArrayBuffers.
  binaryType: BinaryType = "arraybuffer";
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  private readonly worker: WorkerLike;
  private ended = false;

  constructor(url: string, startWorker: () => WorkerLike = socketWorker) {
    this.worker = startWorker();
    this.worker.onmessage = ({ data }) => this.heard(data);
    // A worker that cannot run counts as a socket that closed: the transport opens another.
    this.worker.onerror = () => this.end();
    this.worker.postMessage({ open: url });
  }

  send(data: string): void {
    if (!this.ended) this.worker.postMessage(data);
  }

  private heard(data: FromSocketWorker): void {
    if (this.ended) return;
    if (typeof data === "string" || data instanceof ArrayBuffer) {
      this.onmessage?.call(undefined as never, new MessageEvent("message", { data }));
    } else if (data.state === "open") {
      this.onopen?.call(undefined as never, new Event("open"));
    } else {
      this.end();
    }
  }

  private end(): void {
    if (this.ended) return;
    this.ended = true;
    this.worker.terminate();
    this.onclose?.call(undefined as never, new CloseEvent("close"));
  }
}
