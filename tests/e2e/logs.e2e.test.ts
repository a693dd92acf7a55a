import { mkdir, readdir, readFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { waitForScreen } from "./workspacePage";

const harness = useHarness();

const PROFILE = "既定"; // the default profile's name
const MARKER = /ここまでが前回の画面です|Everything above is from the previous session/;

/**
 * The page as a restarted window would open it: its pane gets the UUID it had before. (Each run's
 * page opens in a fresh browser context on a new port, so no saved session carries the UUIDs over;
 * the test hands out the same UUIDs, in the same order, in every run.)
 */
async function openKeepingPaneUuids(app: RunningApp): Promise<Page> {
  const context = await (await harness.browser()).newContext();
  await context.addInitScript(() => {
    let made = 0;
    crypto.randomUUID = () => `00000000-0000-4000-a000-${String(++made).padStart(12, "0")}` as ReturnType<Crypto["randomUUID"]>;
  });
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await page.waitForFunction(() => window.__ORMAVEL_BRIDGE__ !== undefined);
  return page;
}

async function run(page: Page, command: string): Promise<void> {
  await waitForScreen(page, undefined, /[$#]\s*$/);
  await page.keyboard.type(command);
  await page.keyboard.press("Enter");
}

const paneSnapshots = async (folder: string) =>
  (await readdir(folder)).filter((name) => name.endsWith(".txt")).map((name) => path.join(folder, name));

const readOrEmpty = (file: string) => readFile(file, "utf8").catch(() => "");

function today(): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

describe("terminal logs and screen snapshots", () => {
  it("log a pane's output per day, and show its last screen again after a restart, above the new prompt", async () => {
    const folders = await harness.folders();
    const data = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac");
    const screens = path.join(data, "screens.noindex");
    const dayLog = path.join(data, "logs.noindex", PROFILE, `${today()}.log`);
    const stale = path.join(screens, "GONE-PANE.txt");
    await mkdir(screens, { recursive: true });
    await writeFile(stale, "a pane\r\nthat no longer exists\r\n");

    const app = await harness.start({ folders, env: { SHELL: "/bin/sh" } });
    const page = await openKeepingPaneUuids(app);

    // Each line of output reaches the day's log, stamped, within the flush delay.
    await run(page, "echo first-$((6 * 7))");
    await expect.poll(() => readOrEmpty(dayLog)).toMatch(/^\[\d\d:\d\d:\d\d\] first-42$/m);
    const before = (await stat(dayLog)).size;
    await run(page, "printf '\\033[1;31msecond\\033[0m-%d\\n' $((6 * 8))");
    await expect.poll(() => readOrEmpty(dayLog)).toMatch(/^\[\d\d:\d\d:\d\d\] second-48$/m);
    expect((await stat(dayLog)).size).toBeGreaterThan(before);
    expect(await readFile(dayLog, "utf8")).not.toContain("\x1b");

    // The screen is kept under the pane's UUID within a snapshot period.
    let snapshot = "";
    await expect
      .poll(async () => (snapshot = (await paneSnapshots(screens)).find((file) => file !== stale) ?? ""))
      .not.toBe("");
    await expect.poll(() => readOrEmpty(snapshot)).toContain("second");

    await page.evaluate(() => window.__ORMAVEL_BRIDGE__.restartApp());
    const restarted = await app.afterRestart();
    await page.context().close();

    const again = await openKeepingPaneUuids(restarted);
    const shown = await waitForScreen(again, undefined, new RegExp(`(?:${MARKER.source})[^]*\\n.*[$#]\\s*$`));
    const rows = shown.split("\n");
    const markerRow = rows.findIndex((row) => MARKER.test(row));
    expect(rows.findIndex((row) => row.includes("second-48"))).toBeLessThan(markerRow);
    expect(rows.slice(markerRow + 1).join("\n")).not.toContain("second-48");

    // Once the window's panes are known, the snapshot of a pane that is gone is swept and the pane's own stays.
    await expect.poll(() => readOrEmpty(stale)).toBe("");
    expect(await readOrEmpty(snapshot)).toContain("second");
  }, 120_000);

  it("a profile's log of one day stops at the limit set in the Logs tab, with one line saying the rest was not logged", async () => {
    const folders = await harness.folders();
    const dayLog = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "logs.noindex", PROFILE, `${today()}.log`);
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);

    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="logs"]').click();
    const limit = page.getByRole("combobox", { name: /1日あたりの上限|Daily limit per profile/ });
    await limit.selectOption("64");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".settings-layer").count()).toBe(0);

    // Each "y" line is 13 bytes in the log with its time stamp: 8 million of them pass 64 MiB well.
    await run(page, "yes | head -n 8000000; echo after-$((6*7))");
    await waitForScreen(page, undefined, /^after-42$/m);

    const limitLine = "[ormavel] この日のログは上限に達したため、残りは記録していません / This day's log reached its size limit; the rest of the day is not logged\n";
    await expect.poll(async () => (await readOrEmpty(dayLog)).endsWith(limitLine), { timeout: 120_000 }).toBe(true);
    const size = (await stat(dayLog)).size;
    expect(size).toBeLessThanOrEqual(64 * 2 ** 20 + Buffer.byteLength(limitLine));
    // However large the batches a busy writer gathers, the day fills up to its last whole line.
    expect(size).toBeGreaterThan(64 * 2 ** 20 - 4096);
    expect((await readOrEmpty(dayLog)).split(limitLine)).toHaveLength(2);

    // The Logs tab shows the limit that was chosen.
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="logs"]').click();
    await expect.poll(() => limit.inputValue()).toBe("64");
  });
});
