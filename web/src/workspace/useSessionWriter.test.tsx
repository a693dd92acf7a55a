import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { leaf } from "./layoutTree";
import { SESSION_KEY, type WorkRecord } from "./savedSession";
import { useSessionWriter, type SessionControl } from "./useSessionWriter";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let control: SessionControl;

function Probe({ label, work }: { label: string; work: ReadonlyMap<number, WorkRecord> }) {
  control = useSessionWriter(true, {
    tabs: [{ id: 0, title: "zsh", root: leaf(0), activePane: 0 }],
    label: () => label,
    nameOf: () => label,
    profileOf: () => "plain",
    cwds: new Map(),
    work,
  });
  return null;
}

const stored = () => JSON.parse(localStorage.getItem(SESSION_KEY) ?? "null");
const pageHide = () => act(() => void window.dispatchEvent(new Event("pagehide")));

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("the session writer of the main window", () => {
  it("writes a label or work record changed within the last minute when the page goes away, unless stopped", () => {
    const root = createRoot(document.createElement("div"));
    const render = (label: string, work: ReadonlyMap<number, WorkRecord>) => act(() => root.render(<Probe label={label} work={work} />));
    render("src", new Map());
    act(() => vi.advanceTimersByTime(1_000));
    expect(stored()[0].title).toBe("src");

    render("renamed", new Map([[0, { command: "vim", screen: [], at: 1 }]]));
    act(() => vi.advanceTimersByTime(5_000));
    expect(stored()[0]).toEqual(expect.objectContaining({ title: "src", name: "src" })); // held back for a minute
    expect(stored()[0].work).toBeUndefined();
    pageHide();
    expect(stored()[0]).toEqual(expect.objectContaining({ title: "renamed", name: "renamed", work: { "0": { command: "vim", screen: [], at: 1 } } }));

    act(() => control.discard());
    expect(stored()).toBeNull();
    pageHide();
    act(() => vi.advanceTimersByTime(2_000));
    act(() => root.unmount());
    expect(stored()).toBeNull();
  });
});
