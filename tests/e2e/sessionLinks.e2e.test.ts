import { existsSync } from "node:fs";
import { mkdir, readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { quitConfirmed, shellWithFakeClaude } from "./claudeSupport";
import { useHarness } from "./harness";
import { focusedPaneId, paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

/** Every folder under root that holds a day log. */
async function foldersWithLogs(root: string): Promise<string[]> {
  const files = (await readdir(root, { recursive: true })).filter((name) => name.endsWith(".log"));
  return [...new Set(files.map((name) => path.dirname(path.join(root, name))))];
}

describe("Claude Code sessions and the terminal logs", () => {
  it("shows who instructed whom, jumps to a session's pane, exports a profile's log to Downloads and the clipboard, and deletes every log", async () => {
    const folders = await harness.folders();
    const env = await shellWithFakeClaude(folders);
    const downloads = path.join(folders.env.HOME, "Downloads");
    await mkdir(downloads);
    const app = await harness.start({ folders, env });
    const context = await (await harness.browser()).newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } });
    await context.addInitScript(() => {
      localStorage.setItem("ormavel.language.v1", "en");
      localStorage.setItem("ormavel.onboarding-seen.v1", "1");
      localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ switcherLayout: "list" }));
    });
    const page = await context.newPage();
    await page.goto(app.pageUrl());
    await expect.poll(() => paneIds(page)).toHaveLength(1);

    const workerPane = await typeInFocused(page, "FAKE_CLAUDE_NAME=worker claude");
    await waitForScreen(page, workerPane, /fake claude worker ready/);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const leadPane = await typeInFocused(page, "FAKE_CLAUDE_NAME=lead FAKE_CLAUDE_SEND_TO=worker claude");
    await waitForScreen(page, leadPane, /fake claude lead ready/);

    expect(await focusedPaneId(page)).toBe(leadPane);
    await page.keyboard.press("Control+Alt+Shift+L");
    const rows = page.locator('[data-testid="links-row"]');
    await expect.poll(() => rows.allInnerTexts()).toEqual([
      expect.stringMatching(/^\s*lead\n/),
      expect.stringMatching(/^└\s*worker\n[\s\S]*from lead: please review the build/),
    ]);
    await screenshot(page, "session-links.png");
    // Each pane's frame names the session running in it.
    const chip = (paneId: string) => page.locator(`.pane-wrap[data-pane-id="${paneId}"] .session-chip`).innerText();
    expect([await chip(workerPane), await chip(leadPane)]).toEqual(["worker", "lead"]);
    // The worker's header names the session that instructed it.
    expect(await page.locator(`.pane-wrap[data-pane-id="${workerPane}"] .pane-header-link-parent`).innerText()).toBe("← lead");
    expect(await page.locator(`.pane-wrap[data-pane-id="${leadPane}"] .pane-header-link-parent`).count()).toBe(0);
    await rows.nth(1).click();
    await expect.poll(() => focusedPaneId(page)).toBe(workerPane);
    expect(await page.locator(".links-panel").count()).toBe(0);

    // The switcher's list tells who asked whom.
    await page.keyboard.down("Control");
    await page.keyboard.down("Alt");
    await page.keyboard.press("PageDown");
    const linksLine = (paneId: string) => page.locator(`.switcher-row[data-pane-id="${paneId}"] .switcher-links`).innerText();
    await expect.poll(() => linksLine(workerPane)).toBe("asked by lead");
    expect(await linksLine(leadPane)).toBe("instructing 1");
    await screenshot(page, "session-links-switcher.png");
    await page.keyboard.press("Escape");
    await page.keyboard.up("Alt");
    await page.keyboard.up("Control");
    await expect.poll(() => page.getByTestId("switcher").count()).toBe(0);

    await page.locator(".titlebar-settings").click();
    await page.getByRole("tab", { name: "Logs" }).click();
    const profileRow = page.locator('[data-testid="logs-profile"]').first();
    await profileRow.waitFor();
    await screenshot(page, "logs-tab.png");
    await page.locator(".settings-row", { has: profileRow }).getByRole("button", { name: "Export" }).click();
    await expect.poll(() => profileRow.innerText()).toContain("Saved to Downloads");
    const exported = (await readdir(downloads)).filter((name) => !name.startsWith("."));
    expect(exported).toHaveLength(1);
    expect(await readFile(path.join(downloads, exported[0]), "utf8")).toContain("fake claude lead ready");

    await page.locator(".settings-row", { has: profileRow }).getByRole("button", { name: "Copy" }).click();
    await expect.poll(() => profileRow.innerText()).toContain("Copied");
    // The program's clipboard, as a paste would get it.
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.readClipboardText())).toContain("fake claude worker ready");

    // Delete all takes every profile's folder off the disk, and the tab shows none left.
    const logFolders = await foldersWithLogs(folders.env.XDG_DATA_HOME);
    expect(logFolders.length).toBeGreaterThan(0);
    await page.getByRole("button", { name: "Delete all" }).click();
    await expect.poll(() => page.locator('[data-testid="logs-profile"]').count()).toBe(0);
    expect(logFolders.filter((folder) => existsSync(folder))).toEqual([]);
    await screenshot(page, "logs-tab-deleted.png");
    expect(await quitConfirmed(page, app)).toBe(0);
  });
});
