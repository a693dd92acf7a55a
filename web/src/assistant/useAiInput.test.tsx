import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppPrefs } from "../settings/settingsRecords";
import { useAiInput, type AiInput } from "./useAiInput";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
afterEach(() => act(() => root?.unmount()));

function mount(mode: AppPrefs["aiInputMode"]) {
  const probe = { current: null as unknown as AiInput };
  function Probe() {
    probe.current = useAiInput(mode);
    return null;
  }
  root = createRoot(document.createElement("div"));
  act(() => root!.render(<Probe />));
  return probe;
}

const failure = { text: "$ false", paneId: 3 };

describe("the window's assistant", () => {
  it("in palette mode toggles the palette, and closing it by any means forgets what it was to explain", () => {
    const ai = mount("palette");
    act(() => ai.current.triggerAi());
    expect(ai.current.aiOpen).toBe(true);
    act(() => ai.current.setExplainContext(failure));
    act(() => ai.current.triggerAi());
    expect([ai.current.aiOpen, ai.current.explainContext]).toEqual([false, null]);

    act(() => {
      ai.current.setExplainContext(failure);
      ai.current.setAiOpen(true);
    });
    expect(ai.current.explainContext).toEqual(failure);
    act(() => ai.current.setAiOpen(false));
    expect(ai.current.explainContext).toBeNull();
  });

  it("in bar mode focuses the bar instead", () => {
    const ai = mount("bar");
    const focus = vi.fn();
    ai.current.aiBarRef.current = { focus };
    act(() => ai.current.triggerAi());
    expect(focus).toHaveBeenCalledTimes(1);
    expect(ai.current.aiOpen).toBe(false);
  });

  it("keeps the last failure until a command succeeds in any pane", () => {
    const ai = mount("bar");
    act(() => ai.current.handleCommandFailed(1, 2, "  $ make\nerror  \n"));
    expect(ai.current.lastFailure).toEqual({ text: "$ make\nerror", paneId: 1 });
    act(() => ai.current.handleCommandDone(2, 0.5, 130));
    expect(ai.current.lastFailure).not.toBeNull();
    act(() => ai.current.handleCommandDone(2, 0.5, 0));
    expect(ai.current.lastFailure).toBeNull();
  });
});
