import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { activityMap, useActivityTracker, type ActivityTracker, type LivePane } from "./activityTracker";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("a pane's activity", () => {
  const live: LivePane[] = [{ paneId: 1, ptyId: 11 }];
  it.each<[string, { busy: boolean; printedAgo?: number; unread?: string }, string]>([
    ["busy, printed just now", { busy: true, printedAgo: 0 }, "running"],
    ["busy, printed 2,999 ms ago", { busy: true, printedAgo: 2999 }, "running"],
    ["busy, printed 3,000 ms ago", { busy: true, printedAgo: 3000 }, "idle"],
    ["busy, never printed", { busy: true }, "idle"],
    ["printing at the prompt", { busy: false, printedAgo: 0 }, "idle"],
    ["a question unread while printing", { busy: true, printedAgo: 0, unread: "ask" }, "awaiting"],
    ["another notice unread", { busy: false, unread: "done" }, "finished"],
  ])("%s", (_, { busy, printedAgo, unread }, expected) => {
    const now = 10_000;
    const lastOutput = new Map(printedAgo === undefined ? [] : [[1, now - printedAgo]]);
    const states = activityMap(live, now, new Set(busy ? [1] : []), lastOutput, new Map(unread ? [[1, unread]] : []));
    expect(states.get(1)).toBe(expected);
  });

  it("gives panes only the notices know their notice's state", () => {
    const states = activityMap(live, 0, new Set(), new Map(), new Map([[7, "ask"], [8, "done"]]));
    expect([...states]).toEqual([[1, "idle"], [7, "awaiting"], [8, "finished"]]);
  });
});

describe("the tracker over time", () => {
  let root: Root;
  let tracker: ActivityTracker;
  let busyReply: unknown;
  let polls: number;
  let renders: number;

  function Probe({ live }: { live: LivePane[] }) {
    renders++;
    tracker = useActivityTracker(
      () => live,
      undefined,
      async () => {
        polls++;
        if (busyReply instanceof Error) throw busyReply;
        return busyReply;
      },
    );
    return null;
  }

  const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  beforeEach(async () => {
    vi.useFakeTimers();
    busyReply = [11, 99];
    polls = 0;
    renders = 0;
    root = createRoot(document.createElement("div"));
    await act(async () => root.render(<Probe live={[{ paneId: 1, ptyId: 11 }, { paneId: 2, ptyId: 12 }, { paneId: 3, ptyId: null }]} />));
  });

  afterEach(() => {
    act(() => root.unmount());
    vi.useRealTimers();
  });

  it("keeps a busy pane running for 3,000 ms after its output, then turns it idle at the tick", async () => {
    tracker.noteOutput(1);
    tracker.noteOutput(2);
    await advance(2999);
    // Pane 2 printed too, but its session is not busy.
    expect([tracker.activity.get(1), tracker.activity.get(2), tracker.activity.get(3)]).toEqual(["running", "idle", "idle"]);
    await advance(1);
    expect(tracker.activity.get(1)).toBe("idle");
    tracker.noteOutput(1);
    await advance(1000);
    expect(tracker.activity.get(1)).toBe("running");
  });

  it("polls every 1,500 ms, keeps the busy panes through a failed or malformed reply, and forgets an ended pane", async () => {
    busyReply = new Error("gone");
    await advance(1500);
    busyReply = { ids: [] };
    await advance(1500);
    tracker.noteOutput(1);
    await advance(1000);
    expect(polls).toBe(1 + 2);
    expect(tracker.activity.get(1)).toBe("running");
    act(() => tracker.forgetPane(1));
    expect(tracker.activity.get(1)).toBe("idle");
  });

  it("re-renders the workspace only when the clock changes some pane's state", async () => {
    await advance(5000);
    const atRest = renders;
    // A second at a time, as a user's clock goes: nothing batches the ticks into one render.
    for (let second = 0; second < 10; second++) await advance(1000);
    expect(renders).toBe(atRest);
    tracker.noteOutput(1);
    await advance(1000);
    expect(tracker.activity.get(1)).toBe("running");
    await advance(3000);
    expect(tracker.activity.get(1)).toBe("idle");
    expect(renders).toBe(atRest + 2);
  });

  it("stops polling with the workspace", async () => {
    act(() => root.unmount());
    const before = polls;
    await vi.advanceTimersByTimeAsync(6000);
    expect(polls).toBe(before);
    root = createRoot(document.createElement("div"));
  });
});
