import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { activeTab, focusedPaneId, paneIds, screenOf, screenshot, shellPids, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

const switcher = (page: Page) => page.getByTestId("switcher");
const cards = (page: Page) => page.locator(".switcher-card");
const cardIds = (page: Page) => cards(page).evaluateAll((els) => els.map((el) => el.getAttribute("data-pane-id")!));
const highlighted = (page: Page) => page.locator(".switcher-highlighted").getAttribute("data-pane-id");

/** Tab 1 split in two, tab 2 with one pane and the keyboard: three terminals. */
async function threeTerminals(app: RunningApp) {
  const context = await (await harness.browser()).newContext({ locale: "en-US" });
  await context.addInitScript(() => localStorage.setItem("ormavel.language.v1", "en"));
  const page = await context.newPage();
  await page.setViewportSize({ width: 1100, height: 700 });
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  await page.keyboard.press("Control+Shift+Backslash");
  await expect.poll(() => paneIds(page)).toHaveLength(2);
  const firstTab = await paneIds(page);
  await page.keyboard.press("Control+Alt+Shift+T");
  await expect.poll(() => activeTab(page)).toBe(1);
  const [third] = await paneIds(page);
  await expect.poll(() => focusedPaneId(page)).toBe(third);
  return { page, ids: [...firstTab, third] };
}

/** Holds the switcher's key (Ctrl+Alt), steps forward n times, and leaves the keys down. */
async function holdAndStep(page: Page, n: number) {
  await page.keyboard.down("Control");
  await page.keyboard.down("Alt");
  for (let i = 0; i < n; i++) await page.keyboard.press("PageDown");
}

async function releaseHold(page: Page) {
  await page.keyboard.up("Alt");
  await page.keyboard.up("Control");
}

const centre = async (page: Page, paneId: string) => {
  const box = (await page.locator(`.switcher-card[data-pane-id="${paneId}"]`).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

describe("the switcher", () => {
  it("cycles while the hold key is down, jumps on release, cancels on Escape, and swaps by drag", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, ids } = await threeTerminals(app);
    const [a, b, c] = ids;

    // Two steps from the third terminal wrap round to the second; releasing Alt goes there.
    await holdAndStep(page, 2);
    await expect.poll(() => highlighted(page)).toBe(b);
    await expect(switcher(page).locator(".switcher-hint").innerText()).resolves.toMatch(/^Release Alt to switch/);
    await screenshot(page, "switcher-grid.png");
    await releaseHold(page);
    await expect.poll(() => switcher(page).count()).toBe(0);
    await expect.poll(() => activeTab(page)).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(b);

    // Escape before the release leaves everything where it was.
    await holdAndStep(page, 1);
    await expect.poll(() => highlighted(page)).toBe(c);
    await page.keyboard.press("Escape");
    await expect.poll(() => switcher(page).count()).toBe(0);
    await releaseHold(page);
    expect(await focusedPaneId(page)).toBe(b);
    expect(await activeTab(page)).toBe(0);

    // Releasing the key during a drag does not jump; the drop swaps the two panes and highlights the target.
    await holdAndStep(page, 1);
    await expect.poll(() => cardIds(page)).toEqual([a, b, c]);
    const from = await centre(page, a);
    const to = await centre(page, b);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 20, from.y, { steps: 4 });
    await releaseHold(page);
    await page.mouse.move(to.x, to.y, { steps: 8 });
    // The preview follows the pointer once the page has handled the moves.
    const dragged = () => page.locator(`.switcher-card[data-pane-id="${a}"]`).evaluate((el) => `${el.style.transform} / ${el.style.transition}`);
    await expect.poll(dragged).toMatch(/^translate\(\d+(\.\d+)?px, 0px\) scale\(1, 1\) \/ transform 180ms ease-out$/);
    await screenshot(page, "switcher-drag.png");
    await page.mouse.up();
    expect(await switcher(page).isVisible()).toBe(true);
    await expect.poll(() => cardIds(page)).toEqual([b, a, c]);
    await expect.poll(() => highlighted(page)).toBe(a);
    await expect.poll(() => paneIds(page)).toEqual([b, a]);

    // A press moved by 4 px is a click: it jumps to that terminal.
    const target = await centre(page, c);
    await page.mouse.move(target.x, target.y);
    await page.mouse.down();
    await page.mouse.move(target.x + 2, target.y + 2);
    await page.mouse.up();
    await expect.poll(() => switcher(page).count()).toBe(0);
    await expect.poll(() => activeTab(page)).toBe(1);
    await expect.poll(() => focusedPaneId(page)).toBe(c);
  });

  it("lists one terminal per row in the list layout, numbered, with the hint for that layout", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const context = await (await harness.browser()).newContext({ locale: "en-US" });
    await context.addInitScript(() => {
      localStorage.setItem("ormavel.language.v1", "en");
      localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ switcherLayout: "list" }));
    });
    const page = await context.newPage();
    await page.setViewportSize({ width: 1100, height: 700 });
    await page.goto(app.pageUrl());
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const [first, second] = await paneIds(page);

    await holdAndStep(page, 1);
    const rows = page.locator(".switcher-row");
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.locator(".switcher-number").allInnerTexts()).toEqual(["1", "2"]);
    await expect.poll(() => rows.locator(".switcher-work").allInnerTexts()).toEqual(["(nothing running)", "(nothing running)"]);
    expect(await switcher(page).locator(".switcher-hint").innerText()).toMatch(/^Release Alt to switch \/ up and down or arrows move/);
    await expect.poll(() => highlighted(page)).toBe(first);
    await page.keyboard.press("ArrowDown");
    await expect.poll(() => highlighted(page)).toBe(second);
    await screenshot(page, "switcher-list.png");

    // Under reduced motion the swap preview jumps without a transition.
    await page.emulateMedia({ reducedMotion: "reduce" });
    const box = async (id: string) => (await page.locator(`.switcher-row[data-pane-id="${id}"]`).boundingBox())!;
    const [from, to] = [await box(first), await box(second)];
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(to.x + 40, to.y + to.height / 2, { steps: 6 });
    const preview = await page.locator(`.switcher-row[data-pane-id="${first}"]`).evaluate((el) => [el.style.transform, el.style.transition]);
    expect(preview).toEqual([`translate(0px, ${Math.round((to.y - from.y) * 1000) / 1000}px) scale(1, 1)`, "none"]);
    await page.mouse.up();
    await expect.poll(() => paneIds(page)).toEqual([second, first]);

    await page.keyboard.press("Digit1");
    await expect.poll(() => switcher(page).count()).toBe(0);
    await releaseHold(page);
    await expect.poll(() => focusedPaneId(page)).toBe(second);
  });
});

const hasKeyboard = (page: Page, selector: string) => page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector);

/** Drags with the mouse (the page's own HTML drag and drop) from one element's centre to another's. */
async function drag(page: Page, from: string, to: string) {
  const a = (await page.locator(from).boundingBox())!;
  const b = (await page.locator(to).boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 10, a.y + a.height / 2 + 10, { steps: 3 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 8 });
  await page.mouse.up();
}

describe("the search bar", () => {
  it("takes a selection as its query, counts matches, clears marks for an empty query, and gives the terminal the keyboard on Escape", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, ids } = await threeTerminals(app);
    const pane = ids[2];
    await typeInFocused(page, "echo needle hay needle; echo needle");
    await waitForScreen(page, pane, /^needle$/m);
    const row = page.locator(`.pane-wrap[data-pane-id="${pane}"] .xterm-rows > div`, { hasText: /^needle\s*$/ }).first();
    const rowBox = (await row.boundingBox())!;
    await page.mouse.dblclick(rowBox.x + 12, rowBox.y + rowBox.height / 2);
    await page.keyboard.press("Control+Shift+F");
    const field = page.getByRole("textbox", { name: "Search" });
    await expect.poll(() => hasKeyboard(page, ".search-field")).toBe(true);
    expect(await field.inputValue()).toBe("needle");
    await field.press("Enter");
    const count = page.getByTestId("search-count");
    // The command line holds three, the two output lines three more.
    await expect.poll(() => count.innerText()).toMatch(/^\d\/6$/);
    await expect.poll(() => page.locator(".xterm-find-result-decoration").count()).toBeGreaterThan(0);
    await screenshot(page, "search-bar.png");

    await field.fill("nothing-like-this");
    await expect.poll(() => count.innerText()).toBe("No matches");
    await field.fill("");
    await expect.poll(() => count.innerText()).toBe("");
    await expect.poll(() => page.locator(".xterm-find-result-decoration").count()).toBe(0);

    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByTestId("search-bar").count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(pane);
  });
});

describe("the palettes", () => {
  it("move panes to another tab and reorder tabs without new shells, and jump to a profile's terminal", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, ids } = await threeTerminals(app);
    const [a, b, c] = ids;
    await typeInFocused(page, "echo kept-$$");
    await waitForScreen(page, c, /^kept-\d+$/m);
    await expect.poll(async () => (await shellPids(app)).length).toBe(3);
    const shells = await shellPids(app);

    await page.keyboard.press("Control+Alt+Shift+P");
    const palette = page.getByTestId("layout-palette");
    await expect.poll(() => palette.isVisible()).toBe(true);
    expect(await palette.locator(".layout-count").allInnerTexts()).toEqual(["2 panes", "1 pane"]);
    await screenshot(page, "layout-palette.png");

    // The second tab's pane dropped on the first tab's heading joins that tab.
    await drag(page, `.layout-pane[data-pane-id="${c}"]`, '.layout-card[data-tab-id="0"] .layout-heading');
    await expect.poll(() => palette.locator(".layout-card").count()).toBe(1);
    expect(await palette.locator(".layout-count").allInnerTexts()).toEqual(["3 panes"]);
    // Dropped on the middle of another pane, the two change places.
    await drag(page, `.layout-pane[data-pane-id="${a}"]`, `.layout-pane[data-pane-id="${b}"]`);
    await expect
      .poll(() => palette.locator(".layout-pane").evaluateAll((els) => els.map((el) => el.getAttribute("data-pane-id"))))
      .toEqual([b, a, c]);
    expect(await shellPids(app)).toEqual(shells);

    // A click on a pane goes there and closes the palette.
    await palette.locator(`.layout-pane[data-pane-id="${c}"]`).click();
    await expect.poll(() => palette.count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(c);
    expect(await screenOf(page, c)).toMatch(/^kept-\d+$/m);

    // Two more tabs, then the headings of the first and last change places.
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);
    await page.keyboard.press("Control+Alt+Shift+P");
    await expect.poll(() => palette.locator(".layout-card").count()).toBe(2);
    const cardTabs = () => palette.locator(".layout-card").evaluateAll((els) => els.map((el) => el.getAttribute("data-tab-id")));
    const before = await cardTabs();
    await drag(page, `.layout-card[data-tab-id="${before[1]}"] .layout-heading`, `.layout-card[data-tab-id="${before[0]}"] .layout-heading`);
    await expect.poll(cardTabs).toEqual([before[1], before[0]]);
    await page.keyboard.press("Escape");
    await expect.poll(() => palette.count()).toBe(0);

    // The profile-jump palette: the field has the keyboard, terminals of one profile are numbered,
    // their statistics come in, a miss says so, and Return jumps.
    await page.keyboard.press("Control+Shift+P");
    const jump = page.getByTestId("profile-jump");
    await expect.poll(() => hasKeyboard(page, ".jump-field")).toBe(true);
    await expect.poll(() => jump.locator(".jump-badge").allInnerTexts()).toEqual(["1", "2", "3", "4"]);
    await expect.poll(() => jump.locator('[title="Uptime"]').count()).toBe(4);
    await expect.poll(() => jump.innerText()).toContain("4 terminals open");
    await screenshot(page, "profile-jump.png");
    await page.keyboard.type("qqq");
    await expect.poll(() => jump.innerText()).toContain("No matches");
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("ArrowDown");
    const target = await jump.locator(".jump-cursor").getAttribute("data-pane-id");
    await page.keyboard.press("Enter");
    await expect.poll(() => jump.count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(target);
  });
});
