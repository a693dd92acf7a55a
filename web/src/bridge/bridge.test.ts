import { describe, expect, it, vi } from "vitest";
import { createBridge } from "./bridge";
import { desktopTransport, type DesktopGlobals } from "./desktopTransport";
import type { EventSink, Transport } from "./transport";

/** A transport whose calls the test answers by hand. */
function fakeTransport() {
  const calls: { cmd: string; args: Record<string, unknown>; settle: (ok: boolean, v: unknown) => void }[] = [];
  let deliver: EventSink = () => false;
  const open = (sink: EventSink): Transport => {
    deliver = sink;
    return {
      call: (cmd, args) =>
        new Promise((resolve, reject) => calls.push({ cmd, args, settle: (ok, v) => (ok ? resolve(v) : reject(v)) })),
      ack: () => {},
    };
  };
  return { open, calls, emit: (event: string, payload: unknown) => deliver(event, payload) };
}

describe("bridge", () => {
  it("answers a call with the core's value and passes empty args by default", async () => {
    const fake = fakeTransport();
    const bridge = createBridge(fake.open);
    const answer = bridge.invoke<string>("builtin.app.version");
    expect(fake.calls[0]).toMatchObject({ cmd: "builtin.app.version", args: {} });
    fake.calls[0].settle(true, "0.1.1");
    await expect(answer).resolves.toBe("0.1.1");
  });

  it("rejects with the core's message string, also when the transport gave an Error", async () => {
    const fake = fakeTransport();
    const bridge = createBridge(fake.open);
    const refused = bridge.invoke("nope", { a: 1 });
    const broken = bridge.invoke("nope");
    fake.calls[0].settle(false, "command nope not found");
    fake.calls[1].settle(false, new Error("gone"));
    await expect(refused).rejects.toBe("command nope not found");
    await expect(broken).rejects.toBe("gone");
  });

  it("feeds events to every listener of that name until unlistened", async () => {
    const fake = fakeTransport();
    const bridge = createBridge(fake.open);
    const first = vi.fn();
    const second = vi.fn();
    const other = vi.fn();
    const unlistenFirst = await bridge.listen("pty://output", first);
    await bridge.listen("pty://output", second);
    await bridge.listen("pty://exit", other);

    fake.emit("pty://output", { id: 1 });
    unlistenFirst();
    unlistenFirst();
    fake.emit("pty://output", { id: 2 });

    expect(first.mock.calls).toEqual([[{ id: 1 }]]);
    expect(second.mock.calls).toEqual([[{ id: 1 }], [{ id: 2 }]]);
    expect(other).not.toHaveBeenCalled();
  });

  it("keeps delivering to the other listeners when one throws", async () => {
    const fake = fakeTransport();
    const bridge = createBridge(fake.open);
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    const after = vi.fn();
    await bridge.listen("a://b", () => {
      throw new Error("listener bug");
    });
    await bridge.listen("a://b", after);
    fake.emit("a://b", 1);
    expect(after).toHaveBeenCalledWith(1);
    quiet.mockRestore();
  });
});

describe("acknowledgements", () => {
  it("are added up per session and sent once the task that parsed the chunks is over", async () => {
    const sent: [number, number][] = [];
    const bridge = createBridge(() => ({ call: async () => null, ack: (id, bytes) => sent.push([id, bytes]) }));
    bridge.ack(1, 65536);
    bridge.ack(2, 10);
    bridge.ack(1, 4096);
    expect(sent).toEqual([]);
    await Promise.resolve();
    expect(sent).toEqual([
      [1, 69632],
      [2, 10],
    ]);
    bridge.ack(1, 5);
    await Promise.resolve();
    expect(sent).toEqual([
      [1, 69632],
      [2, 10],
      [1, 5],
    ]);
  });
});

describe("desktop transport", () => {
  it("posts {cmd, args} to the message handler and takes events from __ormavelEmit", async () => {
    const postMessage = vi.fn().mockResolvedValue("0.1.1");
    const scope: DesktopGlobals = {};
    const bridge = createBridge((deliver) => desktopTransport({ postMessage }, deliver, scope));
    await expect(bridge.invoke("builtin.app.version", { x: 1 })).resolves.toBe("0.1.1");
    expect(postMessage).toHaveBeenCalledWith({ cmd: "builtin.app.version", args: { x: 1 } });

    // The host learns whether a listener took the event.
    expect(scope.__ormavelEmit?.("app://x", [0])).toBe(false);
    const heard = vi.fn();
    await bridge.listen("app://x", heard);
    expect(scope.__ormavelEmit?.("app://x", [1])).toBe(true);
    expect(heard).toHaveBeenCalledWith([1]);
  });

  it("posts acknowledgements to the answerless handler, and drops them where there is none", async () => {
    const acks = vi.fn();
    const scope: DesktopGlobals = { webkit: { messageHandlers: { ormavelAck: { postMessage: acks } } } };
    createBridge((deliver) => desktopTransport({ postMessage: vi.fn() }, deliver, scope)).ack(3, 65536);
    createBridge((deliver) => desktopTransport({ postMessage: vi.fn() }, deliver, {})).ack(3, 1);
    await Promise.resolve();
    expect(acks).toHaveBeenCalledWith([3, 65536]);
  });
});
