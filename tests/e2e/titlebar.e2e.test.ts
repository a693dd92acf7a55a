import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { focusedPaneId, paneIds, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

const tabs = (page: Page) => page.locator(".titlebar .tab");
const tabIds = (page: Page) => tabs(page).evaluateAll((els) => els.map((el) => el.getAttribute("data-tab-id")!));
const activeTabId = (page: Page) => page.locator(".tab-active").getAttribute("data-tab-id");
const labelOf = (page: Page, tabId: string) => page.locator(`.tab[data-tab-id="${tabId}"] .tab-label`).innerText();

/** The pane whose terminal has the keyboard: its xterm input is the page's focused element. */
const keyboardPane = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return el?.classList.contains("xterm-helper-textarea") ? el.closest(".pane-wrap")?.getAttribute("data-pane-id") ?? null : null;
  });

/** The page in English whatever the system's language, so the menus' texts can be named. */
async function openEnglish(app: RunningApp): Promise<Page> {
  const context = await (await harness.browser()).newContext({ locale: "en-US" });
  await context.addInitScript(() => localStorage.setItem("ormavel.language.v1", "en"));
  const page = await context.newPage();
  await page.setViewportSize({ width: 1000, height: 640 });
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  return page;
}

/** Types a command with a marker and checks it shows in exactly the pane that had the keyboard. */
async function typedOnlyInto(page: Page, marker: string) {
  // Read together: right after a click the highlight can lag the keyboard by a frame.
  const highlightedHasKeyboard = async () => {
    const highlighted = await focusedPaneId(page);
    return highlighted !== "" && highlighted === (await keyboardPane(page));
  };
  await expect.poll(highlightedHasKeyboard).toBe(true);
  const pane = await focusedPaneId(page);
  await typeInFocused(page, `echo ${marker}-$((20 + 3))`);
  await waitForScreen(page, pane, new RegExp(`^${marker}-23$`, "m"));
  for (const other of (await page.locator(".pane-wrap").evaluateAll((els) => els.map((e) => e.getAttribute("data-pane-id")!)))) {
    if (other !== pane) expect(await screenOf(page, other)).not.toContain(`${marker}-23`);
  }
}

describe("the title bar", () => {
  it("keeps many tabs reachable, renames, reorders and closes them, and leaves the keyboard with the terminal", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await openEnglish(app);

    // "+" adds a tab whose terminal takes the keyboard; "+" keeps its size as tabs fill the bar.
    const plusWidth = (await page.locator(".tab-new").boundingBox())!.width;
    await page.locator(".tab-new").click();
    await expect.poll(() => tabs(page).count()).toBe(2);
    await expect.poll(async () => (await keyboardPane(page)) ?? "none").toBe(await focusedPaneId(page));
    // Tabs take the free width up to 200 px each.
    await expect.poll(() => tabs(page).evaluateAll((els) => els.map((el) => el.getBoundingClientRect().width))).toEqual([200, 200]);
    for (let i = 2; i < 13; i++) await page.locator(".tab-new").click();
    await expect.poll(() => tabs(page).count()).toBe(13);
    expect((await page.locator(".tab-new").boundingBox())!.width).toBe(plusWidth);

    // The active tab is inside the strip's visible part, at either end.
    const visibleInStrip = async (tabId: string) => {
      const strip = (await page.locator(".tab-strip").boundingBox())!;
      const tab = (await page.locator(`.tab[data-tab-id="${tabId}"]`).boundingBox())!;
      return tab.x >= strip.x - 0.5 && tab.x + tab.width <= strip.x + strip.width + 0.5;
    };
    const ids = await tabIds(page);
    expect(await activeTabId(page)).toBe(ids[12]);
    await expect.poll(() => visibleInStrip(ids[12])).toBe(true);
    await page.keyboard.press("Control+PageDown");
    await expect.poll(() => activeTabId(page)).toBe(ids[0]);
    await expect.poll(() => visibleInStrip(ids[0])).toBe(true);
    await screenshot(page, "titlebar-thirteen-tabs.png");

    // "×" closes idle tabs at once, without selecting them.
    for (const id of ids.slice(3)) await page.locator(`.tab[data-tab-id="${id}"] .tab-close`).click();
    await expect.poll(() => tabIds(page)).toEqual(ids.slice(0, 3));
    expect(await activeTabId(page)).toBe(ids[0]);

    // Rename by double click: Return stores, Escape keeps, blank brings back the automatic label.
    await page.locator(`.tab[data-tab-id="${ids[1]}"]`).click();
    const automatic = await labelOf(page, ids[1]);
    const rename = async (text: string, key: "Enter" | "Escape") => {
      await page.locator(`.tab[data-tab-id="${ids[1]}"] .tab-label`).dblclick();
      const field = page.locator(".tab-rename");
      await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
      await field.fill(text);
      await field.press(key);
      await expect.poll(() => page.locator(".tab-rename").count()).toBe(0);
    };
    await rename("  build  ", "Enter");
    expect(await labelOf(page, ids[1])).toBe("build");
    await rename("other", "Escape");
    expect(await labelOf(page, ids[1])).toBe("build");
    await rename("   ", "Enter");
    expect(await labelOf(page, ids[1])).toBe(automatic);

    // Dragging a tab onto another puts it at that place.
    await page.locator(`.tab[data-tab-id="${ids[2]}"]`).dragTo(page.locator(`.tab[data-tab-id="${ids[0]}"]`));
    await expect.poll(() => tabIds(page)).toEqual([ids[2], ids[0], ids[1]]);

    // A press on the empty bar or on the active tab leaves the keyboard with the active terminal.
    await page.locator(`.tab[data-tab-id="${ids[1]}"]`).click();
    await expect.poll(() => activeTabId(page)).toBe(ids[1]);
    await page.locator(".titlebar-space").click();
    await typedOnlyInto(page, "bar");
    await page.locator(".tab-active .tab-label").click();
    await typedOnlyInto(page, "tab");

    // The page's title follows the active pane's title.
    expect(await page.title()).toBe("Ormavel");
    await typeInFocused(page, "printf '\\033]2;%s\\007' build-$((4 + 2))");
    await expect.poll(() => page.title()).toBe("build-6");

    // Files dropped on the bar are refused, so the page stays.
    const handled = await page.locator(".titlebar-space").evaluate((bar) => {
      const data = new DataTransfer();
      data.items.add(new File(["x"], "dropped.txt", { type: "text/plain" }));
      const over = new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: data });
      const drop = new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data });
      bar.dispatchEvent(over);
      bar.dispatchEvent(drop);
      return [over.defaultPrevented, drop.defaultPrevented];
    });
    expect(handled).toEqual([true, true]);
    expect(page.url()).toBe(app.url);
    expect(await tabs(page).count()).toBe(3);
  });

  it("opens the split, favourites and layouts menus, acts on a choice and closes", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const work = path.join(app.folders.env.HOME, "work");
    await mkdir(work);
    await writeFile(path.join(app.folders.env.HOME, "notes.txt"), "x");
    const page = await openEnglish(app);
    await page.locator(".tab-new").click();
    await expect.poll(() => tabs(page).count()).toBe(2);

    // Split: a preset fills the tab with four panes and closes the menu.
    await page.locator(".titlebar-button", { hasText: "Split" }).click();
    await expect.poll(() => page.locator(".split-menu .preset-button").count()).toBe(5);
    await page.locator(".split-menu .preset-button", { hasText: "4 in a grid" }).click();
    await expect.poll(() => paneIds(page)).toHaveLength(4);
    expect(await page.locator(".split-menu").count()).toBe(0);
    // One pane split right with the profile; a one-pane tab would show the profile picker.
    await page.locator(".titlebar-button", { hasText: "Split" }).click();
    await page.locator(".split-menu .menu-row .menu-button", { hasText: "Right" }).first().click();
    await expect.poll(() => paneIds(page)).toHaveLength(5);
    expect(await page.locator(".titlebar .profile-picker").count()).toBe(0);

    // Favourites: a missing folder and a file warn after the check; a folder is added and opens a tab there.
    await page.locator(".titlebar-button", { hasText: "Directories" }).click();
    const pathField = page.locator(".favorites-menu .menu-field").nth(1);
    await pathField.fill("~/nowhere");
    await expect.poll(() => page.locator(".favorites-menu [role=alert]").innerText()).toMatch(/not found/);
    await pathField.fill(path.join(app.folders.env.HOME, "notes.txt"));
    await expect.poll(() => page.locator(".favorites-menu [role=alert]").innerText()).toMatch(/is a file/);
    await pathField.fill("~/work");
    await expect.poll(() => page.locator(".favorites-menu [role=alert]").count()).toBe(0);
    await pathField.press("Enter");
    await expect.poll(() => page.locator(".favorites-menu .favorite-row").count()).toBe(1);
    expect(await pathField.inputValue()).toBe("");
    await screenshot(page, "titlebar-favorites-menu.png");
    await page.locator(".favorites-menu .favorite-row .menu-button", { hasText: "Open" }).click();
    await expect.poll(() => tabs(page).count()).toBe(3);
    expect(await page.locator(".favorites-menu").count()).toBe(0);
    await typeInFocused(page, "pwd");
    await waitForScreen(page, await focusedPaneId(page), new RegExp(`^${work}$`, "m"));

    // A one-pane tab shows the profile picker; the open menu closes on a press beside it.
    expect(await page.locator(".titlebar .profile-picker").count()).toBe(1);
    await page.locator(".titlebar .profile-picker").click();
    await expect.poll(() => page.locator(".profile-picker-option").count()).toBe(1);
    await screenshot(page, "titlebar-profile-picker.png");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".profile-picker-list").count()).toBe(0);
    await expect.poll(() => keyboardPane(page)).toBe(await focusedPaneId(page));
    await page.locator(".titlebar-button", { hasText: "Split" }).click();
    await screenshot(page, "titlebar-split-menu.png");
    await page.locator(".menu-layer").click({ position: { x: 20, y: 300 } });
    expect(await page.locator(".split-menu").count()).toBe(0);

    // Layouts: tidy up keeps the panes and closes the menu.
    await page.locator(`.tab[data-tab-id="${(await tabIds(page))[1]}"]`).click();
    await expect.poll(() => paneIds(page)).toHaveLength(5);
    await page.locator(".titlebar-button", { hasText: "Layouts" }).click();
    await page.locator(".layouts-menu .menu-button", { hasText: "Tidy up" }).click();
    expect(await page.locator(".layouts-menu").count()).toBe(0);
    expect(await paneIds(page)).toHaveLength(5);
  });
});
