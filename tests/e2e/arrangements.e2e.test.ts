// Saved layouts in the layouts menu, the launch mark across a fresh restart, the import of
// iTerm2's arrangements from a preferences file copied into the home folder, and the saved session
// across the program's end and a new start.
import { spawnSync } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { focusedPaneId, highlightedPaneId, paneIds, panes, screenshot, typeInFocused } from "./workspacePage";

const harness = useHarness();
const PREFS = "Library/Preferences/com.googlecode.iterm2.plist";

/** A binary property list as iTerm2 saves it: one arrangement of two panes side by side. */
function itermPrefs(): Buffer {
  const script = `
import plistlib, sys
pane = lambda folder, active, width: {"View Type": "SessionView", "Is Active": active, "frame": {"x": 0, "y": 0, "width": width, "height": 600},
                                      "Session": {"Working Directory": folder, "Bookmark": b"\\x00\\x01"}}
root = {"View Type": "Splitter", "isVertical": True, "Subviews": [pane("/tmp", False, 300), pane("/usr", True, 900)]}
prefs = {"Window Arrangements": {"From Mac": [{"Tabs": [{"Root": root}]}]}, "Default Arrangement Name": "From Mac"}
sys.stdout.buffer.write(plistlib.dumps(prefs, fmt=plistlib.FMT_BINARY))
`;
  const run = spawnSync("python3", ["-c", script]);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return run.stdout;
}

/** A port that is free now, so that two runs serve the page from one origin, whose storage it keeps. */
function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer().once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

async function englishPage(app: RunningApp): Promise<Page> {
  const context = await (await harness.browser()).newContext({ locale: "en-US", viewport: { width: 1200, height: 800 } });
  await context.addInitScript(() => {
    if (localStorage.getItem("ormavel.language.v1") === null) localStorage.setItem("ormavel.language.v1", "en");
    localStorage.setItem("ormavel.onboarding-seen.v1", "1");
  });
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await expect.poll(() => focusedPaneId(page)).not.toBe("");
  return page;
}

const menu = (page: Page) => page.getByRole("dialog", { name: "Layouts" });
const row = (page: Page, name: string) => menu(page).locator(".arrangement-row", { hasText: name });
const rowNames = (page: Page) => menu(page).locator(".arrangement-row .menu-row-name").allInnerTexts();
const closeMenu = (page: Page) => page.getByTestId("menu-layer").click({ position: { x: 10, y: 300 } });

/** Where the panes sit: left edges, in the order the page lists them. */
const paneLefts = (page: Page) => panes(page).evaluateAll((els) => els.map((el) => Math.round(el.getBoundingClientRect().left)));

describe("saved layouts", () => {
  it("saves, restores and stars a layout that opens after a fresh restart, and imports iTerm2's arrangements", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh" } });
    const page = await englishPage(app);
    await typeInFocused(page, "echo ready");

    // Split, then save the two panes as "work" from the menu opened by its key.
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const [, rightPane] = await paneIds(page);
    await expect.poll(() => focusedPaneId(page)).toBe(rightPane);
    await page.keyboard.press("Control+Alt+Shift+S");
    await expect.poll(() => menu(page).isVisible()).toBe(true);
    await menu(page).getByPlaceholder("Layout name").fill("work");
    await page.keyboard.press("Enter");
    await expect.poll(() => rowNames(page)).toEqual(["work"]);
    await expect.poll(() => menu(page).getByPlaceholder("Layout name").inputValue()).toBe("");
    await closeMenu(page);

    // Close a pane, then restore "work": the same two panes side by side, the right one taking the keyboard.
    await page.locator(".xterm-helper-textarea").first().focus();
    await page.keyboard.press("Control+Alt+Shift+W");
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await page.getByRole("button", { name: "▦ Layouts" }).click();
    await row(page, "work").getByRole("button", { name: "Restore" }).click();
    await expect.poll(() => menu(page).count()).toBe(0);
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const restored = await paneIds(page);
    expect(restored.some((id) => id === rightPane)).toBe(false);
    await expect.poll(() => focusedPaneId(page)).toBe(restored[1]);
    expect(await highlightedPaneId(page)).toBe(restored[1]);
    const lefts = await paneLefts(page);
    expect(lefts[0]).toBeLessThan(lefts[1]);
    await expect.poll(() => page.locator('.tab-strip [role="tab"]').count()).toBe(1);

    // Star it for launch; a file that is no property list imports nothing, a binary one imports its arrangement.
    await page.getByRole("button", { name: "▦ Layouts" }).click();
    await row(page, "work").getByTitle("Auto-restore on launch").click();
    await expect.poll(() => row(page, "work").locator(".arrangement-star").innerText()).toBe("★");
    const prefsFile = path.join(folders.env.HOME, PREFS);
    await mkdir(path.dirname(prefsFile), { recursive: true });
    await writeFile(prefsFile, "bplist00 this is not one");
    await menu(page).getByRole("button", { name: "↻ Import from iTerm2" }).click();
    await expect.poll(() => menu(page).getByRole("status").innerText()).toBe("No saved iTerm2 arrangements found");
    await writeFile(prefsFile, itermPrefs());
    await menu(page).getByRole("button", { name: "↻ Import from iTerm2" }).click();
    await expect.poll(() => menu(page).getByRole("status").innerText()).toBe("Imported 1 arrangement(s)");
    await expect.poll(() => rowNames(page)).toEqual(["work", "From Mac"]);
    await expect.poll(() => row(page, "From Mac").locator(".menu-row-name").getAttribute("title")).toBe("From Mac (1 tabs)");
    await screenshot(page, "arrangements-menu.png");

    // Restored, iTerm2's widths of 300 and 900 give the panes a quarter and three quarters.
    await row(page, "From Mac").getByRole("button", { name: "Restore" }).click();
    await expect.poll(() => menu(page).count()).toBe(0);
    const widthRatio = () =>
      panes(page).evaluateAll((els) => (els.length === 2 ? els[1].getBoundingClientRect().width / els[0].getBoundingClientRect().width : 0));
    await expect.poll(widthRatio).toBeCloseTo(3, 0);

    // Start fresh drops the saved session; the next start opens the starred layout.
    await page.evaluate(() => ((window as { beforeRestart?: boolean }).beforeRestart = true));
    await page.keyboard.press("Control+Alt+Shift+R");
    await page.locator(".confirm-dialog .confirm-second").click();
    await app.afterRestart();
    await expect
      .poll(() => page.evaluate(() => !(window as { beforeRestart?: boolean }).beforeRestart && window.__ORMAVEL_BRIDGE__ !== undefined).catch(() => false))
      .toBe(true);
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const again = await paneIds(page);
    await expect.poll(() => focusedPaneId(page)).toBe(again[1]);
    const leftsAgain = await paneLefts(page);
    expect(leftsAgain[0]).toBeLessThan(leftsAgain[1]);
    await screenshot(page, "arrangements-launch.png");
  });
});

describe("the saved session", () => {
  it("keeps a tab's name given just before the program ended for the next start", async () => {
    const folders = await harness.folders();
    const args = [`--serve=${await freePort()}`];
    const app = await harness.start({ folders, args, env: { SHELL: "/bin/sh" } });
    const page = await englishPage(app);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    // The split is written within a second; a name alone would wait for a minute.
    const savedLeaves = () => page.evaluate(() => localStorage.getItem("ormavel.session.v1")?.match(/"type":"leaf"/g)?.length ?? 0);
    await expect.poll(savedLeaves).toBe(2);

    await page.locator(".tab .tab-label").dblclick();
    await page.locator(".tab-rename").fill("deploy");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator(".tab .tab-label").innerText()).toBe("deploy");
    process.kill(app.child.pid!, "SIGTERM");
    expect(await app.waitForExit()).toBe(0);

    // The user opens the new run's address in the same browser tab.
    const again = await harness.start({ folders, args, env: { SHELL: "/bin/sh" } });
    await page.goto(again.pageUrl());
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    await expect.poll(() => page.locator(".tab .tab-label").innerText()).toBe("deploy");
    await screenshot(page, "session-renamed-tab.png");
  });
});
