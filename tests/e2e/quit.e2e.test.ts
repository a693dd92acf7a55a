// Quitting and restarting while a shell runs a program: the page's own questions, the program's
// exit requests (the restart key, SIGTERM) and what the next run shows.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { focusedPaneId, screenshot, startKeepingTerminals, typeInFocused } from "./workspacePage";

const harness = useHarness();
const SESSION_KEY = "ormavel.session.v1";
const RESTART_KEY = "Control+Alt+Shift+R";
/** A real program and browser on a slow, shared machine. */

const tabCount = (page: Page) => page.locator('.tab-strip [role="tab"]').count();
const question = (page: Page) =>
  page.evaluate(() => {
    const dialog = document.querySelector(".confirm-dialog");
    return dialog ? { title: dialog.querySelector(".confirm-title")!.textContent, message: dialog.querySelector(".confirm-message")!.textContent } : null;
  });
/** The page loaded again since it was marked, and its bridge is up. */
const reloaded = (page: Page) =>
  page
    .evaluate(() => !(window as { beforeRestart?: boolean }).beforeRestart && window.__ORMAVEL_BRIDGE__ !== undefined)
    .catch(() => false);
const QUIT_TITLE = /^(Quit Ormavel\?|Ormavel を終了しますか？)$/;
const RESTART_TITLE = /^(Restart Ormavel\?|Ormavel を再起動しますか？)$/;

async function startBusy(program = "sleep 60"): Promise<{ app: RunningApp; page: Page }> {
  const app = await harness.start({ env: { SHELL: "/bin/sh" } });
  const page = await harness.open(app);
  await typeInFocused(page, program);
  await expect.poll(() => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);
  return { app, page };
}

/** Answers the question with that title (a button, or Escape or Return) and waits until it is gone (another may follow). */
async function answer(page: Page, title: RegExp, button: ".confirm-ok" | ".confirm-second" | "Escape" | "Enter"): Promise<void> {
  if (button === "Escape" || button === "Enter") {
    await expect.poll(() => page.evaluate(() => Boolean(document.activeElement?.closest(".confirm-dialog")))).toBe(true);
    await page.keyboard.press(button);
  } else await page.locator(`.confirm-dialog ${button}`).click();
  await expect.poll(async () => (await question(page))?.title ?? "").not.toMatch(title);
}

describe("quitting and restarting while a shell runs a program", () => {
  it("holds Keep them (Return), asks in every window with the count 1, and restarts with the same tabs once Quit is chosen", async () => {
    const { app, page } = await startBusy();
    const other = await harness.open(app, "w2");
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => tabCount(page)).toBe(2);
    await expect.poll(() => page.evaluate((key) => localStorage.getItem(key), SESSION_KEY)).not.toBeNull();

    await page.keyboard.press(RESTART_KEY);
    await expect.poll(async () => (await question(page))?.title).toMatch(RESTART_TITLE);
    await screenshot(page, "dialog-restart.png");
    await answer(page, RESTART_TITLE, "Enter");

    for (const p of [page, other]) {
      await expect.poll(async () => (await question(p))?.title).toMatch(QUIT_TITLE);
      expect((await question(p))!.message).toMatch(/^1 /);
    }
    await screenshot(page, "dialog-quit.png");
    expect(app.running).toBe(true);

    await page.evaluate(() => ((window as { beforeRestart?: boolean }).beforeRestart = true));
    await answer(page, QUIT_TITLE, ".confirm-ok");
    const again = await app.afterRestart();
    expect(again.url).toBe(app.url);
    // The page comes back to the restarted program, loads again and is built from the saved session.
    await expect.poll(() => reloaded(page)).toBe(true);
    await expect.poll(() => tabCount(page)).toBe(2);
  });

  it("asks on SIGTERM; Escape cancels, the program keeps running and the terminal has the keyboard again; once idle one SIGTERM ends it", async () => {
    const { app, page } = await startBusy();
    process.kill(app.child.pid!, "SIGTERM");
    await expect.poll(async () => (await question(page))?.title).toMatch(QUIT_TITLE);
    await answer(page, QUIT_TITLE, "Escape");
    await expect.poll(() => focusedPaneId(page)).not.toBe("");
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);

    await page.keyboard.press("Control+C");
    await expect.poll(() => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(0);
    // It answered the page after the question was cancelled, and the terminal took the key.
    expect(app.running).toBe(true);
    process.kill(app.child.pid!, "SIGTERM");
    expect(await app.waitForExit()).toBe(0);
  });

  it("says that kept terminals keep their programs running across a restart or a quit", async () => {
    const { app, page } = await startKeepingTerminals(harness);
    await typeInFocused(page, "sleep 60");
    await expect.poll(() => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);
    await page.keyboard.press(RESTART_KEY);
    await expect.poll(async () => (await question(page))?.title).toMatch(RESTART_TITLE);
    expect((await question(page))!.message).toMatch(/1 terminal\(s\) still have work running\. They keep running across the restart\.|再起動しても、それらは動き続けます/);
    await screenshot(page, "dialog-restart-kept.png");
    await answer(page, RESTART_TITLE, "Escape");
    process.kill(app.child.pid!, "SIGTERM");
    await expect.poll(async () => (await question(page))?.title).toMatch(QUIT_TITLE);
    expect((await question(page))!.message).toMatch(/They keep running after Ormavel quits\.|終了しても、それらは動き続けます/);
    await answer(page, QUIT_TITLE, "Escape");
  });

  it("a SIGTERM held for a running program goes on once that program ends, even unanswered", async () => {
    const { app, page } = await startBusy("sleep 15");
    process.kill(app.child.pid!, "SIGTERM");
    await expect.poll(async () => (await question(page))?.title).toMatch(QUIT_TITLE);
    // Nobody answers; the program ends on its own.
    expect(await app.waitForExit()).toBe(0);
  });

  it("one SIGTERM to the whole process group ends the program every time", async () => {
    for (let run = 0; run < 4; run++) {
      const { app } = await startBusy("sleep 3");
      // As a session manager or a test harness sends it; the shell's program, in a group of its own, runs on a little.
      process.kill(-app.child.pid!, "SIGTERM");
      expect(await app.waitForExit(), `run ${run}`).toBe(0);
    }
  });

  it("starts fresh: the saved session is gone when the program comes back, which opens one tab", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => focusedPaneId(page)).not.toBe("");
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => tabCount(page)).toBe(2);
    await expect.poll(() => page.evaluate((key) => localStorage.getItem(key), SESSION_KEY)).not.toBeNull();

    await page.keyboard.press(RESTART_KEY);
    await expect.poll(async () => (await question(page))?.title).toMatch(RESTART_TITLE);
    await page.evaluate(() => ((window as { beforeRestart?: boolean }).beforeRestart = true));
    await answer(page, RESTART_TITLE, ".confirm-second");
    expect(await page.evaluate((key) => localStorage.getItem(key), SESSION_KEY)).toBeNull();
    await app.afterRestart();
    await expect.poll(() => reloaded(page)).toBe(true);
    await expect.poll(() => tabCount(page)).toBe(1);
  });
});
