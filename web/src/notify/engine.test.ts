import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NotifyEngine, IDLE_POLL_MS } from "./engine";
import { DEFAULT_NOTIFY_SETTINGS, type NotifySettings } from "./notifySettings";
import type { UnreadMap } from "../workspace/activityTracker";

const PANE = 1;

/** One window with pane 1 in a hidden tab unless told otherwise. */
function harness(overrides: Partial<NotifySettings> = {}) {
  const state = {
    settings: { ...DEFAULT_NOTIFY_SETTINGS, ...overrides },
    focus: true,
    visible: [] as number[],
    screen: ["$ agent", "working"] as string[],
    busyIds: [] as number[],
  };
  const delivered: [number, string, string | null, number][] = [];
  const marks: UnreadMap[] = [];
  const engine = new NotifyEngine(
    {
      settings: () => state.settings,
      hasFocus: () => state.focus,
      visiblePanes: () => state.visible,
      screenLinesOf: () => state.screen,
      livePanes: () => [{ paneId: PANE, ptyId: 7 }],
      queryBusy: () => Promise.resolve(state.busyIds),
    },
    {
      unreadChanged: (unread) => marks.push(unread),
      deliver: (paneId, kind, summary) => delivered.push([paneId, kind, summary, Date.now() - start]),
    },
  );
  const start = Date.now();
  const unread = () => marks.at(-1)?.get(PANE);
  return { engine, state, delivered, unread };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(100_000);
});
afterEach(() => vi.useRealTimers());

const done = (body: string) => ({ title: "Build", body, kind: "done" as const });
const ask = (body: string) => ({ title: null, body, kind: "ask" as const });

describe("signals become notices", () => {
  it("ignores a bell before the user typed, and debounces one after", () => {
    const { engine, delivered, unread } = harness();
    engine.handleBell(PANE);
    vi.advanceTimersByTime(2000);
    expect(delivered).toEqual([]);
    expect(unread()).toBeUndefined();

    engine.handleUserInput(PANE);
    engine.handleBell(PANE);
    expect(unread()).toBe("ask");
    vi.advanceTimersByTime(499);
    expect(delivered).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(delivered).toEqual([[PANE, "ask", "$ agent working", 2500]]);
  });

  it("two bare bells 0.8 s apart make one notice", () => {
    const { engine, delivered } = harness();
    engine.handleUserInput(PANE);
    engine.handleBell(PANE);
    vi.advanceTimersByTime(800);
    engine.handleBell(PANE);
    vi.advanceTimersByTime(3000);
    expect(delivered).toHaveLength(1);
  });

  it("a bodiless signal kept alive by output every 300 ms fires by 1,000 ms", () => {
    const { engine, delivered } = harness();
    engine.handleNotifySignal(PANE, done(""));
    for (let t = 300; t <= 1500; t += 300) {
      vi.advanceTimersByTime(300);
      engine.handleOutput(PANE);
    }
    expect(delivered.map(([, kind, , at]) => [kind, at])).toEqual([["done", 1000]]);
  });

  it("output pushes a bodiless notice forward, never back", () => {
    const { engine, delivered } = harness();
    engine.handleNotifySignal(PANE, done(""));
    vi.advanceTimersByTime(100);
    engine.handleOutput(PANE); // fire at 600
    vi.advanceTimersByTime(500);
    expect(delivered.map(([, , , at]) => at)).toEqual([600]);
  });

  it("a done with body fires at once with its body; an ask with body after 300 ms", () => {
    const { engine, delivered } = harness();
    engine.handleNotifySignal(PANE, done("all green"));
    vi.advanceTimersByTime(0);
    expect(delivered).toEqual([[PANE, "done", "all green", 0]]);
    engine.handleNotifySignal(PANE, ask("Allow write?"));
    vi.advanceTimersByTime(300);
    expect(delivered.at(-1)).toEqual([PANE, "ask", "Allow write?", 300]);
  });

  it("a later signal of the pending kind only replaces the body", () => {
    const { engine, delivered, state } = harness();
    state.screen = [];
    engine.handleNotifySignal(PANE, ask("first"));
    vi.advanceTimersByTime(200);
    engine.handleNotifySignal(PANE, ask("second"));
    vi.advanceTimersByTime(100);
    expect(delivered).toEqual([[PANE, "ask", "second", 300]]);
  });

  it("one notice per kind until the user types", () => {
    const { engine, delivered } = harness();
    engine.handleNotifySignal(PANE, done("one"));
    vi.advanceTimersByTime(10);
    engine.handleNotifySignal(PANE, done("two"));
    vi.advanceTimersByTime(10);
    expect(delivered.map(([, , body]) => body)).toEqual(["one"]);
    engine.handleUserInput(PANE);
    engine.handleNotifySignal(PANE, done("three"));
    vi.advanceTimersByTime(10);
    expect(delivered.map(([, , body]) => body)).toEqual(["one", "three"]);
  });

  it("a seen pane is neither marked nor told; looking at a pane clears its mark", () => {
    const { engine, delivered, state, unread } = harness();
    state.visible = [PANE];
    engine.handleNotifySignal(PANE, done("x"));
    vi.advanceTimersByTime(10);
    expect([delivered, unread()]).toEqual([[], undefined]);

    state.focus = false;
    engine.handleNotifySignal(PANE, ask("y?"));
    expect(unread()).toBe("ask");
    state.focus = true;
    engine.panesSeen();
    expect(unread()).toBeUndefined();
    vi.advanceTimersByTime(1000);
    expect(delivered).toEqual([]);
  });

  it("a recap body is ignored and a recap on screen clears the mark", () => {
    const { engine, delivered, state, unread } = harness();
    engine.handleNotifySignal(PANE, done("Recap: all done"));
    expect(unread()).toBeUndefined();
    state.screen = ["⏺ Recap: refactored"];
    engine.handleNotifySignal(PANE, done(""));
    expect(unread()).toBe("done");
    vi.advanceTimersByTime(1000);
    expect([delivered, unread()]).toEqual([[], undefined]);
  });

  it("disabled: still marks, never delivers", () => {
    const { engine, delivered, unread } = harness({ enabled: false });
    engine.handleNotifySignal(PANE, done("built"));
    vi.advanceTimersByTime(2000);
    expect([delivered, unread()]).toEqual([[], "done"]);
  });

  it("a closed pane loses its mark and its pending notice", () => {
    const { engine, delivered, unread } = harness();
    engine.handleNotifySignal(PANE, ask("x?"));
    engine.handlePaneClosed(PANE);
    vi.advanceTimersByTime(1000);
    expect([delivered, unread()]).toEqual([[], undefined]);
  });
});

describe("idle monitor", () => {
  /** The user gave a busy program input and it printed once at time 0. */
  async function engagedAndQuiet(idleSeconds: number) {
    const h = harness({ idleSeconds });
    h.state.busyIds = [7];
    h.state.screen = ["Apply this patch?"];
    await vi.advanceTimersByTimeAsync(IDLE_POLL_MS);
    h.engine.handleUserInput(PANE);
    h.engine.handleOutput(PANE);
    return h;
  }

  it("a busy, engaged pane quiet for the threshold gets one ask", async () => {
    const { delivered, unread } = await engagedAndQuiet(5);
    await vi.advanceTimersByTimeAsync(2 * IDLE_POLL_MS);
    expect(delivered).toEqual([]);
    await vi.advanceTimersByTimeAsync(IDLE_POLL_MS);
    expect(delivered.map(([, kind, summary]) => [kind, summary])).toEqual([["ask", "Apply this patch?"]]);
    expect(unread()).toBe("ask");
    await vi.advanceTimersByTimeAsync(10 * IDLE_POLL_MS);
    expect(delivered).toHaveLength(1);
  });

  it("is off at 0 seconds and forgets a program that ended", async () => {
    const off = await engagedAndQuiet(0);
    await vi.advanceTimersByTimeAsync(20 * IDLE_POLL_MS);
    expect(off.delivered).toEqual([]);

    const ended = await engagedAndQuiet(3);
    ended.state.busyIds = [];
    await vi.advanceTimersByTimeAsync(IDLE_POLL_MS);
    ended.state.busyIds = [7];
    await vi.advanceTimersByTimeAsync(5 * IDLE_POLL_MS);
    expect(ended.delivered).toEqual([]);
  });
});
