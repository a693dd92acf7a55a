import { describe, expect, it, vi } from "vitest";
import { WorkerSocket, type FromSocketWorker, type ToSocketWorker, type WorkerLike } from "./workerSocket";

class FakeWorker implements WorkerLike {
  onmessage: WorkerLike["onmessage"] = null;
  onerror: WorkerLike["onerror"] = null;
  posted: ToSocketWorker[] = [];
  terminate = vi.fn();
  postMessage(message: ToSocketWorker) {
    this.posted.push(message);
  }
  say(data: FromSocketWorker) {
    this.onmessage?.(new MessageEvent("message", { data }));
  }
}

function setUp() {
  const worker = new FakeWorker();
  const socket = new WorkerSocket("ws://127.0.0.1:1/bridge?token=t", () => worker);
  const heard: unknown[] = [];
  socket.onopen = () => heard.push("open");
  socket.onmessage = (event) => heard.push(event.data);
  socket.onclose = () => heard.push("close");
  return { worker, socket, heard };
}

describe("worker socket", () => {
  it("asks the worker to open the address, passes frames both ways, and ends the worker with the socket", () => {
    const { worker, socket, heard } = setUp();
    const output = new Uint8Array([1, 0, 0, 0, 104, 105]).buffer;
    worker.say({ state: "open" });
    socket.send('{"ping":1}');
    worker.say('{"pong":1}');
    worker.say(output);
    worker.say({ state: "closed" });
    worker.say('{"pong":2}');
    socket.send('{"ping":2}');

    expect(worker.posted).toEqual([{ open: "ws://127.0.0.1:1/bridge?token=t" }, '{"ping":1}']);
    expect(heard).toEqual(["open", '{"pong":1}', output, "close"]);
    expect(worker.terminate).toHaveBeenCalledTimes(1);
  });

  it("counts a worker that fails as a closed socket, once", () => {
    const { worker, heard } = setUp();
    worker.onerror?.(new ErrorEvent("error"));
    worker.say({ state: "closed" });
    expect(heard).toEqual(["close"]);
    expect(worker.terminate).toHaveBeenCalledTimes(1);
  });
});
