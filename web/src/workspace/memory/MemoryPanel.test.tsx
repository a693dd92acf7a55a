import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangProvider } from "../../i18n/LangProvider";
import { applyLanguage } from "../../i18n/language";
import { setHomeFolder } from "../folders";
import type { PaneEntry } from "../paneList";
import MemoryPanel, { MEMORY_POLL_MS } from "./MemoryPanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const entries: PaneEntry[] = [
  { paneId: 1, name: "zsh", cwd: "/home/ann/src", ptyId: 11, running: false, tabLabel: "zsh", tabIndex: 0, paneTitle: "" },
  { paneId: 2, name: "build", cwd: "", ptyId: 12, running: true, tabLabel: "build", tabIndex: 1, paneTitle: "" },
];
const row = (id: number, cpuPercent: number, rssBytes: number) => ({ id, cpuPercent, rssBytes, processCount: 3, startedAt: 0 });

let root: Root;
let host: HTMLDivElement;
let replies: unknown[];
let calls: number;
const reset = vi.fn();
const close = vi.fn();

const text = (selector: string) => [...host.querySelectorAll(selector)].map((el) => el.textContent);
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(async () => {
  setHomeFolder("/home/ann");
  await applyLanguage("en");
  vi.useFakeTimers();
  calls = 0;
  replies = [];
  reset.mockClear();
  close.mockClear();
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  const queryStats = async () => {
    const reply = replies[calls++];
    if (reply instanceof Error) throw reply;
    return reply;
  };
  await act(async () =>
    root.render(
      <LangProvider>
        <MemoryPanel entries={entries} onReset={reset} onClose={close} queryStats={queryStats} />
      </LangProvider>,
    ),
  );
});

afterEach(() => {
  setHomeFolder("");
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

describe("the memory panel", () => {
  it("measures until the first answer, sorts the heaviest first, and keeps its rows through a failed poll", async () => {
    replies = [undefined, [row(11, 0.5, 2 * 1024 * 1024), row(12, 40, 1024)], new Error("busy")];
    await advance(0);
    expect(text(".memory-measuring")).toHaveLength(2);
    expect(text(".memory-total")[0]).toMatch(/Measuring/);

    await advance(MEMORY_POLL_MS);
    expect(text(".memory-name")).toEqual(["buildrunning", "zsh"]);
    expect(text(".memory-cpu")).toEqual(["40%", "0.5%"]);
    expect(text(".memory-cwd")).toEqual(["", "~/src"]);
    expect(text(".memory-total")[0]).toMatch(/2 MB$/);

    await advance(MEMORY_POLL_MS);
    expect(calls).toBe(3);
    expect(text(".memory-bytes")).toEqual(["1 KB", "2 MB"]);
  });

  it("resets a terminal only after asking, and Escape closes the panel only while no question is shown", async () => {
    const resetButtons = () => host.querySelectorAll<HTMLButtonElement>(".memory-reset");
    const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));

    act(() => resetButtons()[0].click());
    expect(host.querySelector(".confirm-dialog")?.textContent).toMatch(/"zsh"/);
    escape();
    expect(host.querySelector(".confirm-dialog")).toBeNull();
    expect([reset.mock.calls.length, close.mock.calls.length]).toEqual([0, 0]);

    act(() => resetButtons()[1].click());
    act(() => host.querySelector<HTMLButtonElement>(".confirm-ok")!.click());
    expect(reset.mock.calls).toEqual([[2]]);
    expect(host.querySelector(".confirm-dialog")).toBeNull();

    escape();
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("stops polling once closed", async () => {
    await advance(MEMORY_POLL_MS);
    const before = calls;
    act(() => root.unmount());
    await vi.advanceTimersByTimeAsync(3 * MEMORY_POLL_MS);
    expect(calls).toBe(before);
    root = createRoot(host);
  });
});
