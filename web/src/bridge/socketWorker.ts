// Runs in a dedicated worker and owns the bridge's WebSocket, so the core's frames are taken off
// the network while the page's main thread is busy parsing and drawing output. Frames pass through
// unchanged: text as strings, a session's output as its ArrayBuffer, handed over without a copy.
import type { FromSocketWorker, ToSocketWorker } from "./workerSocket";

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToSocketWorker>) => void) | null;
  postMessage(message: FromSocketWorker, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;
let socket: WebSocket | undefined;

scope.onmessage = ({ data }) => {
  if (typeof data === "string") socket?.send(data);
  else if (!socket) open(data.open);
};

function open(url: string): void {
  socket = new WebSocket(url);
  socket.binaryType = "arraybuffer";
  socket.onopen = () => scope.postMessage({ state: "open" });
  socket.onclose = () => scope.postMessage({ state: "closed" });
  socket.onmessage = ({ data }: MessageEvent<string | ArrayBuffer>) => {
    if (data instanceof ArrayBuffer) scope.postMessage(data, [data]);
    else scope.postMessage(data);
  };
}
