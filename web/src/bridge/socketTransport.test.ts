import { describe, expect, it, vi } from "vitest";
import { bridgeUrl, CONNECTION_CLOSED, SILENCE_MS, SocketTransport, type SocketLike } from "./socketTransport";

class FakeSocket implements SocketLike {
  binaryType: BinaryType = "blob";
  sent: unknown[] = [];
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  send(data: string) {
    this.sent.push(JSON.parse(data));
  }
  open() {
    this.onopen?.call(undefined as never, new Event("open"));
  }
  receive(frame: unknown) {
    const data = typeof frame === "string" || frame instanceof ArrayBuffer ? frame : JSON.stringify(frame);
    this.onmessage?.call(undefined as never, new MessageEvent("message", { data }));
  }
  close() {
    this.onclose?.call(undefined as never, new CloseEvent("close"));
  }
}

function setUp() {
  const sockets: FakeSocket[] = [];
  const deliver = vi.fn();
  const states: [string, boolean][] = [];
  const later: (() => void)[] = [];
  const every: (() => void)[] = [];
  const timers = {
    setTimeout: (fn: () => void) => later.push(fn),
    setInterval: (fn: () => void) => every.push(fn),
  } as unknown as Pick<typeof globalThis, "setTimeout" | "setInterval">;
  const connect = () => {
    const socket = new FakeSocket();
    sockets.push(socket);
    return socket;
  };
  const transport = new SocketTransport(connect, deliver, { onState: (state, opened) => states.push([state, opened]) }, timers);
  return { socket: sockets[0], sockets, deliver, transport, states, later, every };
}

describe("socket transport", () => {
  it("queues frames written before the socket opens and sends them in order", async () => {
    const { socket, transport } = setUp();
    transport.reportFocus(true);
    const first = transport.call("a", {});
    const second = transport.call("b", { x: 1 });
    expect(socket.sent).toEqual([]);

    socket.open();
    expect(socket.sent).toEqual([{ focus: true }, { id: 1, cmd: "a", args: {} }, { id: 2, cmd: "b", args: { x: 1 } }]);
    transport.call("c", {});
    expect(socket.sent).toHaveLength(4);

    socket.receive({ id: 2, ok: true, value: "two" });
    socket.receive({ id: 1, ok: false, error: "command a not found" });
    await expect(second).resolves.toBe("two");
    await expect(first).rejects.toBe("command a not found");
  });

  it("delivers events and ignores frames that are not JSON or answer nothing", () => {
    const { socket, deliver } = setUp();
    const quiet = vi.spyOn(console, "warn").mockImplementation(() => {});
    socket.open();
    socket.receive("{not json");
    socket.receive({ id: 99, ok: true, value: 1 });
    socket.receive({ event: "host://open-window", payload: { label: "w2" } });
    expect(deliver.mock.calls).toEqual([["host://open-window", { label: "w2" }]]);
    quiet.mockRestore();
  });

  it("takes binary frames as a session's output and sends acknowledgements as text frames in order", () => {
    const { socket, deliver, transport } = setUp();
    const quiet = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(socket.binaryType).toBe("arraybuffer");
    transport.ack(7, 10); // before the socket opens: nothing it could grant
    socket.open();
    transport.ack(4294967295, 65536);
    expect(socket.sent).toEqual([{ ack: [4294967295, 65536] }]);

    socket.receive(new Uint8Array([0x04, 0x03, 0x02, 0x01, 0x68, 0x69, 0xff]).buffer);
    socket.receive(new Uint8Array([9, 0, 0, 0]).buffer);
    socket.receive(new Uint8Array([1, 0, 0]).buffer); // no room for an id: ignored
    expect(deliver.mock.calls.map(([event, { id, data }]) => [event, id, [...data]])).toEqual([
      ["pty://output", 0x01020304, [0x68, 0x69, 0xff]],
      ["pty://output", 9, []],
    ]);
    quiet.mockRestore();
  });

  it("refuses the calls waiting when the socket closes, opens a new one, and later calls wait for it", async () => {
    const { socket, sockets, deliver, transport, states, later } = setUp();
    socket.open();
    const waiting = transport.call("a", {});
    socket.close();
    await expect(waiting).rejects.toBe(CONNECTION_CLOSED);
    expect(states).toEqual([["cut", true]]);
    transport.ack(1, 5); // of no use to the next socket
    const after = transport.call("b", {});
    later.shift()!();
    sockets[1].close(); // an attempt that does not open
    const third = transport.call("c", {});
    later.shift()!();
    sockets[2].open();
    expect(sockets[2].sent).toEqual([{ id: 3, cmd: "c", args: {} }]);
    await expect(after).rejects.toBe(CONNECTION_CLOSED);
    expect(states).toEqual([
      ["cut", true],
      ["cut", false],
      ["connected", true],
    ]);
    expect(deliver).toHaveBeenCalledWith("bridge://reconnected", null);
    sockets[2].receive({ id: 3, ok: true, value: 3 });
    await expect(third).resolves.toBe(3);
  });

  it("pings while open and says so when the core stays silent, until it answers again", () => {
    const { socket, states, every } = setUp();
    const now = vi.spyOn(Date, "now").mockReturnValue(1_000);
    socket.open();
    every[0]();
    expect(socket.sent).toEqual([{ ping: 1 }]);
    now.mockReturnValue(1_000 + SILENCE_MS + 1);
    every[0]();
    expect(states.at(-1)).toEqual(["silent", true]);
    socket.receive({ pong: 2 });
    expect(states.at(-1)).toEqual(["connected", true]);
    now.mockRestore();
  });

  it("addresses the bridge on the page's own host with its token and label", () => {
    const page = new URL("http://127.0.0.1:4711/?token=abc&window=w2");
    expect(bridgeUrl(page, "w2", "P")).toBe("ws://127.0.0.1:4711/bridge?token=abc&window=w2&page=P");
    expect(bridgeUrl(new URL("http://127.0.0.1:4711/index.html"), "a b", "")).toBe(
      "ws://127.0.0.1:4711/bridge?token=&window=a+b&page=",
    );
  });
});
