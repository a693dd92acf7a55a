import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { focusedPaneId, highlightedPaneId, paneIds, screenOf, waitForScreen } from "./workspacePage";

const harness = useHarness();
const PROMPT = /[$#]\s*$/;

async function fourPanes(page: Page): Promise<void> {
  for (const key of ["Control+Shift+Backslash", "Control+Alt+Shift+Backslash", "Control+Shift+Backslash"]) {
    const before = (await paneIds(page)).length;
    await page.keyboard.press(key);
    await expect.poll(() => paneIds(page)).toHaveLength(before + 1);
  }
}

async function everyPromptShown(page: Page): Promise<void> {
  for (const id of await paneIds(page)) await waitForScreen(page, id, PROMPT);
}

const savedPaneCount = (page: Page) =>
  page.evaluate(() => (localStorage.getItem("ormavel.session.v1")?.match(/"type":"leaf"/g) ?? []).length);

/**
 * Each step ends with one pane highlighted; once every shell has answered, that pane's terminal
 * must have the keyboard, and what is typed shows there and nowhere else.
 */
const cases: { name: string; step(page: Page): Promise<void> }[] = [
  {
    name: "reloading a tab of four panes",
    async step(page) {
      await expect.poll(() => savedPaneCount(page)).toBe(4);
      await page.reload();
      await expect.poll(() => paneIds(page)).toHaveLength(4);
    },
  },
  { name: "clicking the active tab", step: (page) => page.locator(".tab-active .tab-label").click() },
  { name: "clicking the empty title bar", step: (page) => page.locator(".titlebar-space").click() },
  {
    name: "clicking + for a new tab",
    async step(page) {
      await page.locator(".tab-new").click();
      await expect.poll(() => page.locator(".tab").count()).toBe(2);
    },
  },
  {
    name: "splitting a zoomed pane by key",
    async step(page) {
      await page.keyboard.press("Control+Alt+Shift+Enter");
      await expect.poll(() => paneIds(page)).toHaveLength(1);
      // The split ends the zoom, so the new pane shows beside the other four.
      await page.keyboard.press("Control+Shift+Backslash");
      await expect.poll(() => paneIds(page)).toHaveLength(5);
    },
  },
];

describe("the keyboard goes to the highlighted pane", () => {
  it.each(cases)("after $name", async ({ step }) => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.setViewportSize({ width: 1100, height: 700 });
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await fourPanes(page);
    await everyPromptShown(page);
    // The first pane, whose shell answers first, so a later answer cannot hand it the keyboard by chance.
    const [first] = await paneIds(page);
    await page.locator(`.pane-wrap[data-pane-id="${first}"] .xterm-screen`).click();
    await expect.poll(() => highlightedPaneId(page)).toBe(first);

    await step(page);
    await everyPromptShown(page);
    const highlighted = await highlightedPaneId(page);
    await expect.poll(() => focusedPaneId(page)).toBe(highlighted);

    await page.keyboard.type("echo x-$((20 + 22))");
    await page.keyboard.press("Enter");
    await waitForScreen(page, highlighted, /^x-42$/m);
    for (const other of (await paneIds(page)).filter((id) => id !== highlighted)) {
      expect(await screenOf(page, other)).not.toMatch(/x-/);
    }
  });
});
