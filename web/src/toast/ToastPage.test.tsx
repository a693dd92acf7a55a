import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastPage, type ToastWindowHost } from "./ToastPage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const notice = (paneId: number, kind: "ask" | "done", extra: Record<string, unknown> = {}) => ({
  source: "main",
  paneId,
  kind,
  title: `${kind} ${paneId}`,
  placement: "top-right",
  ...extra,
});

describe("the toast window's page", () => {
  let root: Root;
  let container: HTMLDivElement;
  let deliver: (payload: unknown) => void;
  let queue: unknown[];
  let calls: string[];
  let heights: number[];

  const host: ToastWindowHost = {
    listen: async (d) => {
      deliver = d;
      return () => {};
    },
    queued: async () => queue,
    playSound: async (name) => calls.push(`sound ${name}`),
    layout: async (height) => heights.push(height),
    open: async ({ source, paneId }) => calls.push(`open ${source} ${paneId}`),
  };

  const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
  const push = (payload: unknown) => act(() => deliver(payload));
  const titles = () => [...container.querySelectorAll(".toast-title")].map((t) => t.textContent);
  const list = () => container.querySelector(".toast-list")!;
  const pointer = (type: "mouseover" | "mouseout", target: Element, relatedTarget: Element | null) =>
    act(() => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, relatedTarget })));

  beforeEach(async () => {
    vi.useFakeTimers();
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ height: 97.2 } as DOMRect);
    queue = [];
    calls = [];
    heights = [];
    container = document.body.appendChild(document.createElement("div"));
    root = createRoot(container);
  });

  afterEach(() => {
    act(() => root.unmount());
    container.remove();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const start = () => act(async () => root.render(<ToastPage host={host} />));

  it("takes the queued notices after listening, one card per pane, and plays each new notice's sound", async () => {
    queue = [notice(1, "ask", { sound: "Glass" }), notice(2, "done")];
    await start();
    expect(titles()).toEqual(["done 2", "ask 1"]);
    expect(calls).toEqual(["sound Glass"]);
    await push(notice(1, "done", { sound: "" }));
    expect(titles()).toEqual(["done 1", "done 2"]);
  });

  it("shows a notice pushed before the page listened, although a height report empties the native queue", async () => {
    queue = [notice(1, "done")];
    const native: ToastWindowHost = {
      ...host,
      listen: (d) => new Promise((resolve) => setTimeout(() => resolve(host.listen(d)), 10)),
      queued: async () => queue.splice(0),
      layout: async (height) => {
        queue = [];
        heights.push(height);
      },
    };
    await act(async () => root.render(<ToastPage host={native} />));
    await advance(10);
    expect(titles()).toEqual(["done 1"]);
    expect(heights).toEqual([98]);
  });

  it("keeps an ask card 12 s and a done card 7 s after the last change, then reports height 0", async () => {
    await start();
    expect(heights).toEqual([0]);
    await push(notice(1, "ask"));
    await push(notice(2, "done"));
    expect(heights.at(-1)).toBe(98);
    await advance(6999);
    expect(titles()).toEqual(["done 2", "ask 1"]);
    await advance(1);
    expect(titles()).toEqual(["ask 1"]);
    // The removal was a change of the list: the ask card's 12 s start again.
    await advance(11_999);
    expect(titles()).toEqual(["ask 1"]);
    await advance(1);
    expect(titles()).toEqual([]);
    expect(heights.at(-1)).toBe(0);
  });

  it("dismisses nothing while the pointer is over the list and starts the times again when it leaves", async () => {
    await start();
    await push(notice(1, "ask"));
    await push(notice(2, "done"));
    await pointer("mouseover", list(), null);
    await advance(60_000);
    expect(titles()).toEqual(["done 2", "ask 1"]);
    await pointer("mouseout", list(), document.body);
    await advance(6999);
    expect(titles()).toEqual(["done 2", "ask 1"]);
    await advance(1);
    expect(titles()).toEqual(["ask 1"]);
  });

  it("opens a clicked card's pane and closes a card by its button, each removing the card", async () => {
    await start();
    await push(notice(1, "ask"));
    await push(notice(2, "ask", { source: "w2" }));
    await act(() => container.querySelector<HTMLElement>('[data-pane-id="2"] .toast-main')!.click());
    expect(calls).toEqual(["open w2 2"]);
    expect(titles()).toEqual(["ask 1"]);
    const close = container.querySelector<HTMLElement>('[data-pane-id="1"] .toast-close')!;
    expect(close.getAttribute("aria-label")).toMatch(/^(閉じる|Close)$/);
    await act(() => close.click());
    expect(calls).toEqual(["open w2 2"]);
    expect(titles()).toEqual([]);
    expect(heights.at(-1)).toBe(0);
  });
});
