import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReactNode } from "react";
import { boot, type BootDeps } from "./boot";

function deps(overrides: Partial<BootDeps>): BootDeps & { rendered: ReactNode[] } {
  const rendered: ReactNode[] = [];
  return {
    windowLabel: () => "main",
    loadToastPage: async () => () => null,
    loadWorkspace: async () => () => null,
    applyStoredLanguage: async () => "en",
    moveBgPaths: () => 0,
    migrateBackgroundStorage: async () => {},
    learnHomeFolder: async () => {},
    render: (node) => rendered.push(node),
    languageTimeoutMs: 3000,
    rendered,
    ...overrides,
  };
}

describe("boot", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("shows the toast page in the window labelled toast, without a time limit", async () => {
    let finishLanguage: (v: unknown) => void = () => {};
    const d = deps({ windowLabel: () => "toast", applyStoredLanguage: () => new Promise((r) => (finishLanguage = r)) });
    const booted = boot(d);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(d.rendered).toHaveLength(0); // waits for its language, however long
    finishLanguage("ja");
    expect(await booted).toBe("toast");
    expect(d.rendered).toHaveLength(1);
  });

  it.each([["main"], ["w2"], ["x1"]])("shows the workspace in the window labelled %s", async (label) => {
    const d = deps({ windowLabel: () => label });
    expect(await boot(d)).toBe("workspace");
    expect(d.rendered).toHaveLength(1);
  });

  it("treats an unreadable label as a workspace window", async () => {
    const d = deps({ windowLabel: () => { throw new Error("no metadata"); } });
    expect(await boot(d)).toBe("workspace");
  });

  it("renders the workspace after the time limit when the language hangs, and at once when it fails", async () => {
    const hanging = deps({ applyStoredLanguage: () => new Promise(() => {}) });
    const booted = boot(hanging);
    await vi.advanceTimersByTimeAsync(2999);
    expect(hanging.rendered).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(await booted).toBe("workspace");

    const failing = deps({ applyStoredLanguage: () => Promise.reject(new Error("broken")), migrateBackgroundStorage: () => Promise.reject(new Error("broken")) });
    const bootedFailing = boot(failing);
    await vi.advanceTimersByTimeAsync(0);
    expect(failing.rendered).toHaveLength(1);
    await bootedFailing;
  });

  it("rewrites stored paths before the workspace loads its stores, and waits for the picture move at most the time limit", async () => {
    const order: string[] = [];
    const d = deps({
      moveBgPaths: () => (order.push("move"), 0),
      migrateBackgroundStorage: () => (order.push("migrate"), new Promise(() => {})),
      render: () => order.push("render"),
    });
    const booted = boot(d);
    await vi.advanceTimersByTimeAsync(2999);
    expect(order).toEqual(["move", "migrate"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await booted).toBe("workspace");
    expect(order).toEqual(["move", "migrate", "render"]);
  });
});
