import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { useOpenDir, type OpenDirBridge } from "./openDir";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A core holding one pending folder, taken once; `hand` gives it another, as a launch while no page was connected. */
function fakeBridge(pending: string | null) {
  const handlers = new Set<(folder: unknown) => void>();
  const reconnected = new Set<(payload: unknown) => void>();
  let waiting = pending;
  const bridge: OpenDirBridge = {
    takeOpenDir: async () => {
      const folder = waiting;
      waiting = null;
      return folder;
    },
    onOpenDir: async (handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    onReconnected: async (handler) => {
      reconnected.add(handler);
      return () => reconnected.delete(handler);
    },
  };
  return {
    bridge,
    send: (folder: unknown) => handlers.forEach((h) => h(folder)),
    hand: (folder: string) => void (waiting = folder),
    reconnect: () => reconnected.forEach((h) => h(null)),
    handlers,
  };
}

function mount(bridge: OpenDirBridge, opened: string[]) {
  function Probe() {
    useOpenDir((folder) => opened.push(folder), bridge);
    return null;
  }
  const root = createRoot(document.createElement("div"));
  return { render: () => act(async () => root.render(<Probe />)), unmount: () => act(() => root.unmount()) };
}

describe("folders from the command line", () => {
  it("opens the first launch's folder and later launches' folders as tabs", async () => {
    const opened: string[] = [];
    const fake = fakeBridge("/tmp/x");
    const view = mount(fake.bridge, opened);
    await view.render();
    await act(async () => {
      fake.send("/srv/a b");
      fake.send("");
      fake.send(42);
    });
    expect(opened).toEqual(["/tmp/x", "/srv/a b"]);
    view.unmount();
    expect(fake.handlers.size).toBe(0);
    fake.send("/late");
    expect(opened).toHaveLength(2);
  });

  it("takes a folder handed over while the page was away once its bridge is back, and only once", async () => {
    const opened: string[] = [];
    const fake = fakeBridge(null);
    const view = mount(fake.bridge, opened);
    await view.render();
    fake.hand("/srv/while away");
    await act(async () => fake.reconnect());
    await act(async () => fake.reconnect());
    expect(opened).toEqual(["/srv/while away"]);
    view.unmount();
  });

  it("opens nothing when no folder waits", async () => {
    const opened: string[] = [];
    const view = mount(fakeBridge(null).bridge, opened);
    await view.render();
    expect(opened).toEqual([]);
    view.unmount();
  });
});
