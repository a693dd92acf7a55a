import { describe, expect, it, vi } from "vitest";
import { bridgeUrl, CONNECTION_CLOSED, SocketTransport, type SocketLike } from "./socketTransport";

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
  const socket = new FakeSocket();
  const deliver = vi.fn();
  return { socket, deliver, transport: new SocketTransport(socket, deliver) };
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
    transport.ack(7, 10);
    socket.open();
    transport.ack(4294967295, 65536);
    expect(socket.sent).toEqual([{ ack: [7, 10] }, { ack: [4294967295, 65536] }]);

    socket.receive(new Uint8Array([0x04, 0x03, 0x02, 0x01, 0x68, 0x69, 0xff]).buffer);
    socket.receive(new Uint8Array([9, 0, 0, 0]).buffer);
    socket.receive(new Uint8Array([1, 0, 0]).buffer); // no room for an id: ignored
    expect(deliver.mock.calls.map(([event, { id, data }]) => [event, id, [...data]])).toEqual([
      ["pty://output", 0x01020304, [0x68, 0x69, 0xff]],
      ["pty://output", 9, []],
    ]);
    quiet.mockRestore();
  });

  it("rejects waiting and later calls once the socket closes", async () => {
    const { socket, transport } = setUp();
    const waiting = transport.call("a", {});
    socket.close();
    await expect(waiting).rejects.toBe(CONNECTION_CLOSED);
    await expect(transport.call("b", {})).rejects.toBe(CONNECTION_CLOSED);
    socket.open();
    expect(socket.sent).toEqual([]);
  });

  it("addresses the bridge on the page's own host with its token and label", () => {
    const page = new URL("http://127.0.0.1:4711/?token=abc&window=w2");
    expect(bridgeUrl(page, "w2")).toBe("ws://127.0.0.1:4711/bridge?token=abc&window=w2");
    expect(bridgeUrl(new URL("http://127.0.0.1:4711/index.html"), "a b")).toBe(
      "ws://127.0.0.1:4711/bridge?token=&window=a+b",
    );
  });
});
