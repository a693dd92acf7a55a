import { mkdir } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { daemonPid, useHarness } from "./harness";
import { REPORTING_SHELLS, shellEnv } from "./shells";
import { activeTab, focusedPaneId, keepTerminalsRunning, startKeepingTerminals, paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("keeping terminals running", () => {
  it("hosts a pane's shell in the daemon, which keeps it across a restart and replays its output to the pane", async () => {
    const { folders, env, app, page } = await startKeepingTerminals(harness);

    await typeInFocused(page, "echo marker-$((6*7)) shell=$$.");
    const before = await waitForScreen(page, undefined, /^marker-42 shell=\d+\.$/m);
    const shell = /^marker-42 shell=(\d+)\.$/m.exec(before)![1];
    expect(await daemonPid(folders)).toEqual(expect.any(Number));
    expect(app.stderr).not.toContain("常駐にできないので");
    // The pane's session UUID is saved before the application goes.
    await expect.poll(() => page.evaluate(() => localStorage.getItem("ormavel.session.v1") ?? "")).toContain("termSessionIds");

    expect(await app.stop()).toBe(0);
    // The same address, so the page keeps its storage.
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await waitForScreen(page, undefined, new RegExp(`^marker-42 shell=${shell}\\.$`, "m"));
    await screenshot(page, "daemon-replayed-pane.png");
    // The very same shell goes on.
    await typeInFocused(page, "echo again-$$.");
    await waitForScreen(page, undefined, new RegExp(`^again-${shell}\\.$`, "m"));
  });

  it("opens a new tab here, with the note, when the daemon is stopped and never answers", async () => {
    const { folders, page } = await startKeepingTerminals(harness);
    await typeInFocused(page, "echo kept-$((6*7))");
    await waitForScreen(page, undefined, /^kept-42$/m);
    const daemon = (await daemonPid(folders))!;
    process.kill(daemon, "SIGSTOP");
    try {
      await page.keyboard.press("Control+Alt+Shift+T");
      await expect.poll(() => activeTab(page)).toBe(1);
      const pane = await focusedPaneId(page);
      await waitForScreen(page, pane, /常駐にできないので、この場で開きます: 裏方が受け取りません/);
      await typeInFocused(page, "echo here-$((6*7))");
      await waitForScreen(page, pane, /^here-42$/m);
    } finally {
      process.kill(daemon, "SIGCONT");
    }
  });
});

describe.each(REPORTING_SHELLS)("a kept $name", (shell) => {
  it("reports its folder and its commands through the daemon as a direct one does", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await keepTerminalsRunning(page);
    await mkdir(path.join(folders.env.HOME, "kept"));

    const pane = await typeInFocused(page, "cd kept; false");
    await expect.poll(() => page.locator(".tab .tab-label").allInnerTexts(), { timeout: 15_000 }).toEqual(["kept"]);
    const failed = page.locator(`.pane-wrap[data-pane-id="${pane}"] .ormavel-mark-err`);
    await expect.poll(() => failed.count(), { timeout: 15_000 }).toBe(1);
    expect(await daemonPid(folders)).toEqual(expect.any(Number));
    expect(app.stderr).not.toContain("常駐にできないので");
  });
});

describe("a paste that the program takes late", () => {
  it("reaches a daemon-hosted program that reads nothing for longer than the daemon's stall limit, with the keys typed after it", async () => {
    const { app, page } = await startKeepingTerminals(harness);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.pageUrl("main")).origin });
    await typeInFocused(page, "stty -echo; sleep 12; head -n 60001 | wc -l; echo read''-all");
    // The first paste fills the terminal and the daemon's input queue for the sleeping shell; the
    // daemon then reads the second and stops reading, and the third waits in the application past
    // its stall limit.
    await page.evaluate(() => navigator.clipboard.writeText(`${"x".repeat(99)}\n`.repeat(20_000)));
    for (let i = 0; i < 3; i++) await page.keyboard.press("Control+Shift+V");
    await page.keyboard.type("last");
    await page.keyboard.press("Enter");
    await waitForScreen(page, undefined, /^\s*60001\s*\n\s*read-all$/m);
    // The terminal still does not echo, so the answer follows the prompt.
    await typeInFocused(page, "echo still-$((6*7))");
    await waitForScreen(page, undefined, /^[$#] still-42$/m);
  });
});
