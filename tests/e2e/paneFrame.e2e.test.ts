import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { focusedPaneId, paneIds, screenOf, screenshot, shellPids, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

const hasKeyboard = (page: Page, selector: string) => page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector);

const slotBox = async (page: Page, paneId: string) =>
  (await page.locator(`.pane-wrap[data-pane-id="${paneId}"]`).boundingBox())!;

/** A point on a pane's header away from its buttons and picker. */
async function headerPoint(page: Page, paneId: string) {
  const box = (await page.locator(`.pane-wrap[data-pane-id="${paneId}"] .pane-header-title`).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function dragHeader(page: Page, from: string, to: { x: number; y: number }, whileHeld: () => Promise<void>) {
  const start = await headerPoint(page, from);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 20, start.y + 20, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 10 });
  await whileHeld();
  await page.mouse.up();
}

/** Each pane's shell pid as the shell itself prints it. */
async function pidsByPane(page: Page, ids: string[], marker: string): Promise<string[]> {
  const pids: string[] = [];
  for (const id of ids) {
    await page.locator(`.pane-wrap[data-pane-id="${id}"] .xterm-screen`).click();
    await expect.poll(() => focusedPaneId(page)).toBe(id);
    await typeInFocused(page, `echo ${marker}-$$`);
    const screen = await waitForScreen(page, id, new RegExp(`^${marker}-\\d+$`, "m"));
    pids.push(new RegExp(`^${marker}-(\\d+)$`, "m").exec(screen)![1]);
  }
  return pids;
}

async function twoPanes(app: RunningApp, prefs: Record<string, unknown> = {}) {
  const context = await (await harness.browser()).newContext({ locale: "en-US" });
  await context.addInitScript((stored) => {
    localStorage.setItem("ormavel.language.v1", "en");
    localStorage.setItem("ormavel.app-prefs.v1", stored);
  }, JSON.stringify(prefs));
  const page = await context.newPage();
  await page.setViewportSize({ width: 1100, height: 640 });
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  await page.keyboard.press("Control+Shift+Backslash");
  await expect.poll(() => paneIds(page)).toHaveLength(2);
  return { page, ids: await paneIds(page) };
}

describe("the pane frame", () => {
  it("moves a pane dropped on another's right side or on a tab with the same shells; a Control-press on a header starts no drag", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, ids } = await twoPanes(app);
    const [left, right] = ids;
    const pids = await pidsByPane(page, ids, "before");
    const shells = await shellPids(app);
    expect(shells).toHaveLength(2);
    await expect.poll(() => page.locator(".pane-header").count()).toBe(2);

    // With Control held the header is not draggable and a press on it starts nothing.
    const rightBox = await slotBox(page, right);
    const rightZone = { x: rightBox.x + rightBox.width * 0.9, y: rightBox.y + rightBox.height / 2 };
    await page.keyboard.down("Control");
    await dragHeader(page, left, rightZone, async () => {
      await expect.poll(() => page.locator(".pane-drop-zone").count()).toBe(0);
    });
    await page.keyboard.up("Control");
    expect((await slotBox(page, left)).x).toBeLessThan((await slotBox(page, right)).x);

    // A plain drag shows the zones on the other pane only and moves the pane to its right.
    await dragHeader(page, left, rightZone, async () => {
      await expect.poll(() => page.locator(`.pane-wrap[data-pane-id="${right}"] .pane-drop-zone`).count()).toBe(5);
      await expect.poll(() => page.locator(`.pane-wrap[data-pane-id="${left}"] .pane-drop-zone`).count()).toBe(0);
      await expect.poll(() => page.locator(".pane-drop-preview-right").isVisible()).toBe(true);
      await screenshot(page, "pane-frame-drop-right.png");
    });
    await expect.poll(async () => (await slotBox(page, left)).x).toBeGreaterThan((await slotBox(page, right)).x);
    await expect.poll(() => page.locator(".pane-drop-zone").count()).toBe(0);

    // Nothing was spawned: the same shells answer in the same panes, with their earlier output.
    expect(await pidsByPane(page, ids, "after")).toEqual(pids);
    expect(await shellPids(app)).toEqual(shells);
    expect(await screenOf(page, left)).toContain(`before-${pids[0]}`);
    await screenshot(page, "pane-frame-moved.png");

    // Dropped on another tab's heading, the pane joins that tab, still with its shell.
    await page.locator(".tab-new").click();
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const [other] = await paneIds(page);
    const tabsNow = page.locator(".titlebar .tab");
    await tabsNow.first().click();
    await expect.poll(() => paneIds(page)).toEqual(ids.slice().reverse());
    const target = (await tabsNow.nth(1).boundingBox())!;
    await dragHeader(page, left, { x: target.x + target.width / 2, y: target.y + target.height / 2 }, async () => {});
    await expect.poll(() => paneIds(page)).toEqual([other, left]);
    expect(await pidsByPane(page, [left], "joined")).toEqual([pids[0]]);
  });

  it("lets the focus follow the pointer, except while a field of the page has the keyboard", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, ids } = await twoPanes(app, { focusFollowsMouse: true });
    const [left, right] = ids;
    const highlighted = () => page.locator(".pane-wrap-active").getAttribute("data-pane-id");
    const hover = async (paneId: string) => {
      const box = await slotBox(page, paneId);
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 5 });
    };
    await expect.poll(highlighted).toBe(right);

    await hover(left);
    await expect.poll(highlighted).toBe(left);
    await expect.poll(() => focusedPaneId(page)).toBe(left);
    await hover(right);
    await expect.poll(highlighted).toBe(right);

    // While the tab's name is being edited, passing over a pane leaves the field its keyboard.
    await page.locator(".tab-label").first().dblclick();
    await expect.poll(() => hasKeyboard(page, ".tab-rename")).toBe(true);
    await hover(left);
    await page.waitForTimeout(300);
    expect(await highlighted()).toBe(right);
    await expect.poll(() => hasKeyboard(page, ".tab-rename")).toBe(true);
    await page.keyboard.press("Escape");

    // The settings' search field keeps it too.
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="keys"]').click();
    await page.locator(".settings-search").focus();
    await hover(right);
    await hover(left);
    await page.waitForTimeout(300);
    expect(await highlighted()).toBe(right);
    await expect.poll(() => hasKeyboard(page, ".settings-search")).toBe(true);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".settings-search").count()).toBe(0);

    // Once the fields are gone the pointer leads again.
    await hover(right);
    await hover(left);
    await expect.poll(highlighted).toBe(left);
    await expect.poll(() => focusedPaneId(page)).toBe(left);
  });

  it("floats a single pane's busy mark beside the terminal's text, not over it", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    // A full first row, so the text reaches the top right corner.
    await typeInFocused(page, "clear; printf '%*s\\n' \"$(tput cols)\" '' | tr ' ' '#'; while :; do sleep 0.3; done");
    const mark = page.locator(".activity-floating.activity-running");
    await expect.poll(() => mark.count()).toBe(1);
    const [markBox, screenBox] = [await mark.boundingBox(), await page.locator(".xterm-screen").boundingBox()];
    expect(markBox!.x).toBeGreaterThanOrEqual(screenBox!.x + screenBox!.width);
    await screenshot(page, "pane-frame-single-running.png");
    await page.keyboard.press("Control+C");
  });

  it("marks a busy pane that prints as running, and lists every terminal in the memory panel, whose Reset starts a new shell", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, ids } = await twoPanes(app);
    const paneClass = (id: string) => page.locator(`.pane-wrap[data-pane-id="${id}"]`).getAttribute("class");

    // A loop that prints keeps the pane running and the tab's mark on; Ctrl-C brings both back to idle.
    await typeInFocused(page, "while :; do echo tick; sleep 0.3; done");
    await expect.poll(() => paneClass(ids[1])).toMatch(/\bpane-act-running\b/);
    expect(await paneClass(ids[0])).toMatch(/\bpane-act-idle\b/);
    await expect.poll(() => page.locator(".pane-header .activity-running").count()).toBe(1);
    await screenshot(page, "pane-frame-running.png");
    await page.keyboard.press("Control+C");
    await expect.poll(() => paneClass(ids[1])).toMatch(/\bpane-act-idle\b/);

    await page.locator(".tab-new").click();
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const [single] = await paneIds(page);
    const [before] = await pidsByPane(page, [single], "before");

    // A key opens the panel, in a browser tab as well as in the desktop window's menu.
    await page.keyboard.press("Control+Alt+Shift+M");
    await expect.poll(() => page.locator(".memory-row").count()).toBe(3);
    await expect.poll(() => page.locator(".memory-measuring").count()).toBe(0);
    const figures = await page.locator(".memory-processes").allInnerTexts();
    expect(figures.every((text) => /^[1-9]\d* processes$/.test(text))).toBe(true);
    expect(await page.locator(".memory-total").innerText()).toMatch(/^Total: \d+(\.\d+)? (KB|MB|GB)$/);
    await screenshot(page, "memory-panel.png");

    await page.locator(`.memory-row[data-pane-id="${single}"] .memory-reset`).click();
    await expect.poll(() => page.locator(".confirm-dialog").innerText()).toMatch(/This restarts the shell of "/);
    await page.locator(".confirm-ok").click();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".memory-panel").count()).toBe(0);
    const [after] = await pidsByPane(page, [single], "after");
    expect(after).not.toBe(before);
    expect((await shellPids(app)).map(String)).not.toContain(before);
  });
});
