// A browser page that loses the program for a while (reload, a stopped server) and comes back.
import { describe, expect, it } from "vitest";
import { processRunning, useHarness } from "./harness";
import { paneIds, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

const TICKS = "i=0; while true; do i=$((i+1)); echo tick-$i; sleep 0.2; done";

/** The highest tick a pane's screen shows. */
async function lastTick(page: Parameters<typeof screenOf>[0]): Promise<number> {
  const ticks = [...(await screenOf(page)).matchAll(/^tick-(\d+)$/gm)].map((m) => Number(m[1]));
  return ticks.length ? Math.max(...ticks) : 0;
}

describe("a page that loses the program for a while", () => {
  it("gets its shells back after a reload, with what they printed", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await typeInFocused(page, "echo pid-$$");
    const pid = Number(/^pid-(\d+)$/m.exec(await waitForScreen(page, undefined, /^pid-\d+$/m))![1]);
    await typeInFocused(page, TICKS);
    await expect.poll(() => lastTick(page)).toBeGreaterThan(5);

    const before = await lastTick(page);
    await page.reload();
    await expect.poll(() => lastTick(page)).toBeGreaterThan(before + 3);
    await screenshot(page, "reconnect-after-reload.png");
    await page.keyboard.press("Control+C");
    await typeInFocused(page, "echo again-$$");
    await waitForScreen(page, undefined, new RegExp(`^again-${pid}$`, "m"));
  });

  it("shows a notice while the server does not answer and carries on once it does", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await typeInFocused(page, TICKS);
    await expect.poll(() => lastTick(page)).toBeGreaterThan(3);

    process.kill(app.child.pid!, "SIGSTOP");
    const stoppedAt = await lastTick(page);
    try {
      await expect.poll(() => page.locator(".connection-notice").isVisible()).toBe(true);
      await screenshot(page, "reconnect-server-stopped.png");
    } finally {
      process.kill(app.child.pid!, "SIGCONT");
    }
    await expect.poll(() => page.locator(".connection-notice").count()).toBe(0);
    // The shell went on meanwhile: its output shows, and the pane takes keys again.
    await expect.poll(() => lastTick(page)).toBeGreaterThan(stoppedAt + 20);
    await page.keyboard.press("Control+C");
    await typeInFocused(page, "echo back-$((20 + 22))");
    await waitForScreen(page, undefined, /^back-42$/m);
  }, 90_000);

  it("ends a closed tab's shells after the grace, not those of another tab on the same address", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const [closing, staying] = [await harness.open(app), await harness.open(app)];
    const pids: number[] = [];
    for (const page of [closing, staying]) {
      await expect.poll(() => paneIds(page)).toHaveLength(1);
      await typeInFocused(page, "echo pid-$$");
      pids.push(Number(/^pid-(\d+)$/m.exec(await waitForScreen(page, undefined, /^pid-\d+$/m))![1]));
    }
    // Each tab shows only its own shell.
    expect(await screenOf(staying)).not.toMatch(new RegExp(`^pid-${pids[0]}$`, "m"));
    await closing.context().close();
    await expect.poll(() => processRunning(pids[0])).toBe(false);
    expect(processRunning(pids[1])).toBe(true);
    await typeInFocused(staying, "echo still-$$");
    await waitForScreen(staying, undefined, new RegExp(`^still-${pids[1]}$`, "m"));
  }, 90_000);
});
