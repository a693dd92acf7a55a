import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { openInEnglish, panes, screenshot } from "./workspacePage";

const harness = useHarness();

/**
 * What the user sees: tabs, which one is shown, its panes, which of them is focused and whether typing
 * goes there, the text size, the settings.
 */
async function view(page: Page) {
  return page.evaluate(() => {
    const tabs = [...document.querySelectorAll('.tab-strip [role="tab"]')];
    const shown = [...document.querySelectorAll<HTMLElement>(".pane-slot .pane-wrap")].filter((el) => el.checkVisibility({ visibilityProperty: true }));
    const focused = shown.findIndex((el) => el.querySelector(".terminal-pane-focused"));
    const rows = shown[Math.max(0, focused)]?.querySelector(".xterm-rows");
    return {
      tabs: tabs.length,
      active: tabs.findIndex((tab) => tab.getAttribute("aria-selected") === "true"),
      panes: shown.length,
      focused,
      font: rows ? getComputedStyle(rows).fontSize : "",
      settings: document.querySelector('[data-testid="settings-layer"]') !== null,
      typing: focused >= 0 && shown[focused].contains(document.activeElement),
    };
  });
}

type View = Awaited<ReturnType<typeof view>>;

/** Each key in turn, from one tab of one pane, and what the window looks like after it. */
const STEPS: [key: string, after: Partial<View>][] = [
  ["Control+Alt+Shift+T", { tabs: 2, active: 1 }],
  ["Control+Alt+Shift+T", { tabs: 3, active: 2 }],
  ["Control+PageUp", { active: 1 }],
  ["Control+PageDown", { active: 2 }],
  ["Control+Alt+Shift+BracketRight", { active: 0 }],
  ["Control+Alt+Shift+BracketLeft", { active: 2 }],
  ["Alt+Digit1", { active: 0 }],
  ["Alt+Digit9", {}],
  ["Control+Shift+Backslash", { panes: 2, focused: 1 }],
  // Pane 0 left, panes 1 above 2 on the right.
  ["Control+Alt+Shift+Backslash", { panes: 3, focused: 2 }],
  ["Control+Shift+ArrowLeft", { focused: 0 }],
  ["Control+Shift+BracketRight", { focused: 1 }],
  ["Control+Shift+BracketLeft", { focused: 0 }],
  ["Control+Alt+Shift+ArrowRight", { focused: 1 }],
  ["Control+Shift+Z", { focused: 0 }],
  ["Control+Alt+Shift+Enter", { panes: 1, focused: 0 }],
  ["Control+Alt+Shift+Enter", { panes: 3, focused: 0 }],
  ["Control+Alt+Shift+W", { panes: 2, focused: 0 }],
  ["Control+Alt+PageUp", { active: 2, panes: 1 }],
  ["Control+Alt+PageDown", { active: 0, panes: 2 }],
  ["Control+Equal", { font: "14px" }],
  ["Control+Equal", { font: "15px" }],
  ["Control+Minus", { font: "14px" }],
  ["Control+Digit0", { font: "13px" }],
  ["Control+Shift+Comma", { settings: true, typing: false }],
  ["Escape", { settings: false, typing: true }],
  ["Alt+Digit3", { active: 2, panes: 1 }],
  ["Control+Alt+Shift+W", { tabs: 2, active: 1 }],
];

describe("the workspace's default keys", () => {
  it("act on tabs, panes, zoom and text size as the user sees them", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    const consoleErrors: string[] = [];
    page.on("console", (message) => void (message.type() === "error" && consoleErrors.push(message.text())));
    await page.setViewportSize({ width: 1000, height: 640 });
    await expect.poll(() => panes(page).count()).toBe(1);
    await expect.poll(() => view(page)).toMatchObject({ focused: 0, typing: true, font: "13px", settings: false });

    let expected: View = await view(page);
    for (const [index, [key, after]] of STEPS.entries()) {
      expected = { ...expected, ...after };
      await page.keyboard.press(key);
      await expect.poll(() => view(page), { message: `step ${index + 1}: ${key}` }).toEqual(expected);
    }
    await screenshot(page, "keys-after-steps.png");

    // A menu item arrives as its action id, like a key.
    await page.evaluate(() => window.__ORMAVEL_BRIDGE__.emitEvent("menu://action", "layout_grid4"));
    await expect.poll(() => view(page)).toEqual({ ...expected, panes: 4 });
    // The core has no menu to take accelerators here; that failure stays quiet.
    expect(consoleErrors).toEqual([]);
  });
});

describe("keys saved before a browser tab had its own", () => {
  it("load the browser-mode default where the browser keeps the saved key, keep the user's other choices, and show both on the Keys tab", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const saved = { close_pane: "ctrl+shift+w", find: "ctrl+alt+j" };
    const page = await openInEnglish(await harness.browser(), app, { "ormavel.keybindings.v3": JSON.stringify(saved) });
    await page.setViewportSize({ width: 1200, height: 800 });

    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="keys"]').click();
    const shownKey = (action: string) => page.locator(`.settings-key-row[data-action="${action}"] .settings-key`).innerText();
    await expect.poll(() => shownKey("close_pane")).toBe("Ctrl+Alt+Shift+W");
    expect(await shownKey("find")).toBe("Ctrl+Alt+J");
    await screenshot(page, "keys-saved-browser-kept.png");

    // The key shown is the one that works: it closes the second pane.
    await page.keyboard.press("Escape");
    await expect.poll(() => view(page)).toMatchObject({ settings: false, typing: true });
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => view(page)).toMatchObject({ panes: 2, focused: 1 });
    await page.keyboard.press("Control+Alt+Shift+W");
    await expect.poll(() => view(page)).toMatchObject({ panes: 1, focused: 0, typing: true });
  });
});
