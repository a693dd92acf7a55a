import { afterEach, describe, expect, it, vi } from "vitest";

/** The module keeps one bridge per page, so each case loads it afresh. */
async function freshModule() {
  vi.resetModules();
  return import("./index");
}

afterEach(() => {
  vi.unstubAllGlobals();
  delete (window as { webkit?: unknown }).webkit;
  delete (window as { __ORMAVEL_LABEL__?: unknown }).__ORMAVEL_LABEL__;
  window.history.replaceState(null, "", "/");
});

describe("transport choice", () => {
  it("uses the desktop message handler when the host provides one", async () => {
    const postMessage = vi.fn().mockResolvedValue("0.1.1");
    const socket = vi.fn();
    vi.stubGlobal("Worker", socket);
    Object.assign(window, { webkit: { messageHandlers: { ormavel: { postMessage } } }, __ORMAVEL_LABEL__: "w3" });

    const bridge = await freshModule();
    expect(bridge.windowLabel()).toBe("w3");
    await expect(bridge.appVersion()).resolves.toBe("0.1.1");
    expect(postMessage).toHaveBeenCalledWith({ cmd: "builtin.app.version", args: {} });
    expect(socket).not.toHaveBeenCalled();
  });

  it.each([[undefined], [null], [7]])("counts a desktop window whose label reads %s as an extra window", async (label) => {
    Object.assign(window, { webkit: { messageHandlers: { ormavel: { postMessage: vi.fn() } } }, __ORMAVEL_LABEL__: label });
    const bridge = await freshModule();
    expect(bridge.windowLabel()).not.toBe("main");
  });

  it("otherwise opens the socket named by the page address in a worker and opens windows the core asks for", async () => {
    window.history.replaceState(null, "", "/?token=t0k&window=w2");
    type FakeWorker = { posted: unknown[]; onmessage: ((ev: MessageEvent) => void) | null; postMessage(m: unknown): void };
    const workers: FakeWorker[] = [];
    vi.stubGlobal(
      "Worker",
      vi.fn(function (this: FakeWorker) {
        this.posted = [];
        this.onmessage = null;
        this.postMessage = (m) => this.posted.push(m);
        workers.push(this);
      }),
    );
    const opened = vi.spyOn(window, "open").mockReturnValue(null);

    const bridge = await freshModule();
    bridge.connect();
    expect(bridge.windowLabel()).toBe("w2");
    expect(workers.map((w) => w.posted[0])).toEqual([
      { open: expect.stringMatching(new RegExp(`^ws://${window.location.host}/bridge\\?token=t0k&window=w2&page=[0-9a-f-]{36}$`)) },
    ]);

    const url = "http://127.0.0.1:1/?token=t0k&window=w5";
    const data = JSON.stringify({ event: "host://open-window", payload: { label: "w5", url } });
    workers[0].onmessage?.(new MessageEvent("message", { data }));
    expect(opened).toHaveBeenCalledWith(url, "_blank");
  });
});
