import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setPaneUuid } from "../terminal/paneIdentity";
import { MemoryRecordStore } from "../terminal/testing/memoryRecordStore";
import { leaf, split } from "./layoutTree";
import { useRecordSweep } from "./recordSweep";
import type { Tab } from "./workspaceLayout";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const tab = (id: number, ...paneIds: number[]): Tab => ({
  id,
  title: "zsh",
  root: paneIds.map(leaf).reduce((a, b) => split("row", 0.5, a, b)),
  activePane: paneIds[0],
});

function Probe({ tabs, days, store }: { tabs: Tab[]; days: number; store: MemoryRecordStore }) {
  useRecordSweep(tabs, days, store);
  return null;
}

function mount(store: MemoryRecordStore, tabs: Tab[], days = 30) {
  const root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe tabs={tabs} days={days} store={store} />));
  return {
    rerender: (next: Tab[], nextDays: number) => act(() => root.render(<Probe tabs={next} days={nextDays} store={store} />)),
    unmount: () => act(() => root.unmount()),
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the log and snapshot sweep", () => {
  it("runs once, 15 s after the start, with the panes and the preference of that moment", async () => {
    setPaneUuid(901, "UUID-901");
    setPaneUuid(903, "UUID-903");
    const store = new MemoryRecordStore();
    const view = mount(store, [tab(0, 900)]);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(store.sweeps).toEqual([]);
    view.rerender([tab(0, 901, 902), tab(1, 903)], 7);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(store.sweeps).toEqual([
      ["logs", 7],
      ["screens", ["UUID-901", "UUID-903"]],
    ]);
    view.unmount();
  });

  it("sweeps no snapshot when no pane has a UUID, and nothing once the workspace is gone", async () => {
    const store = new MemoryRecordStore();
    const view = mount(store, [tab(0, 910)]);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(store.sweeps).toEqual([["logs", 30]]);
    view.unmount();

    const early = new MemoryRecordStore();
    mount(early, [tab(0, 911)]).unmount();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(early.sweeps).toEqual([]);
  });
});
