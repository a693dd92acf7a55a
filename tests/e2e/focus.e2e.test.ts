import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { pngOf } from "../support/fake_stock_server.mjs";
import { launchBrowser, useHarness } from "./harness";
import { focusedPaneId, highlightedPaneId, openInEnglish, paneIds, screenOf, typeInFocused, waitForScreen } from "./workspacePage";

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

/** The active pane's terminal has the keyboard: what is typed runs there. */
async function activePaneTakesTyping(page: Page): Promise<void> {
  const active = await highlightedPaneId(page);
  await expect.poll(() => focusedPaneId(page)).toBe(active);
  await page.keyboard.type("echo x-$((20 + 22))");
  await page.keyboard.press("Enter");
  await waitForScreen(page, active, /^x-42$/m);
}

const wizardButton = (page: Page, name: string) => page.getByTestId("onboarding").getByRole("button", { name, exact: true });
const linksPanel = (page: Page) => page.locator(".links-panel");

async function openLinks(page: Page): Promise<void> {
  await page.keyboard.press("Control+Alt+Shift+L");
  await expect.poll(() => page.evaluate(() => document.activeElement?.closest(".links-panel") !== null)).toBe(true);
}

async function openAssistantBar(page: Page): Promise<void> {
  await page.keyboard.press("Control+Alt+Shift+K");
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("data-testid"))).toBe("ai-input");
}

async function askRestart(page: Page): Promise<void> {
  await page.keyboard.press("Control+Alt+Shift+R");
  await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(1);
}

/** Each step opens something over the panes and closes it as a user does, without a click on a pane. */
const closings: { name: string; firstRun?: boolean; step(page: Page): Promise<void> }[] = [
  { name: "Skip in the first-run wizard", firstRun: true, step: (page) => wizardButton(page, "Skip").click() },
  {
    name: "Done in the first-run wizard",
    firstRun: true,
    async step(page) {
      for (const name of ["Get started", "Next", "Done"]) await wizardButton(page, name).click();
      await expect.poll(() => page.getByTestId("onboarding").count()).toBe(0);
    },
  },
  {
    name: "× on the session-links panel",
    async step(page) {
      await openLinks(page);
      await page.locator(".links-close").click();
      await expect.poll(() => linksPanel(page).count()).toBe(0);
    },
  },
  {
    name: "a press beside the session-links panel",
    async step(page) {
      await openLinks(page);
      await page.locator(".dialog-layer").click({ position: { x: 10, y: 10 } });
      await expect.poll(() => linksPanel(page).count()).toBe(0);
    },
  },
  {
    name: "Escape on the session-links panel",
    async step(page) {
      await openLinks(page);
      await page.keyboard.press("Escape");
      await expect.poll(() => linksPanel(page).count()).toBe(0);
    },
  },
  {
    name: "Escape in the assistant bar",
    async step(page) {
      await openAssistantBar(page);
      await page.keyboard.press("Escape");
    },
  },
  {
    name: "Escape on the generated-command card",
    async step(page) {
      await openAssistantBar(page);
      // A saved recipe: the card comes without an AI.
      await page.keyboard.type("ファイル一覧を見たい");
      await page.keyboard.press("Enter");
      const command = page.getByLabel("Generated command (editable)");
      await expect.poll(() => command.inputValue()).toBe("ls -lah");
      await command.click();
      await page.keyboard.press("Escape");
      await expect.poll(() => page.getByTestId("ai-card").count()).toBe(0);
    },
  },
  {
    name: "Enter on a tab rename",
    async step(page) {
      await page.locator(".tab-active .tab-label").dblclick();
      await expect.poll(() => page.evaluate(() => document.activeElement?.classList.contains("tab-rename"))).toBe(true);
      await page.keyboard.type("build");
      await page.keyboard.press("Enter");
      await expect.poll(() => page.locator(".tab-active .tab-label").innerText()).toBe("build");
    },
  },
  {
    name: "Cancel in a confirmation",
    async step(page) {
      await askRestart(page);
      await page.locator(".confirm-dialog .confirm-cancel").click();
      await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(0);
    },
  },
  {
    name: "Escape in a confirmation",
    async step(page) {
      await askRestart(page);
      await page.keyboard.press("Escape");
      await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(0);
    },
  },
  {
    name: "Close in the confirmation of a busy tab",
    async step(page) {
      const [first] = await paneIds(page);
      await page.keyboard.press("Control+Alt+Shift+T");
      // The new tab's pane has the keyboard, not the hidden first one.
      await expect.poll(async () => ![first, ""].includes(await focusedPaneId(page))).toBe(true);
      await typeInFocused(page, "sleep 60");
      await expect.poll(() => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);
      await page.locator(".tab-active .tab-close").click();
      await page.locator(".confirm-dialog .confirm-ok").click();
      await expect.poll(() => page.locator(".tab").count()).toBe(1);
    },
  },
];

describe("the keyboard comes back to the active pane", () => {
  it.each(closings)("after $name", async ({ firstRun = false, step }) => {
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const browser = await launchBrowser({ firstRun });
    try {
      const page = await openInEnglish(browser, app);
      await everyPromptShown(page);
      await step(page);
      await activePaneTakesTyping(page);
    } finally {
      await browser.close();
    }
  });
});

const TWO_FAVOURITE_BACKGROUNDS = JSON.stringify({
  items: ([[32, 64, 96], [64, 96, 32]] as const).map((rgb, i) => ({
    id: `fav-${i}`,
    dataUrl: `data:image/png;base64,${pngOf(8, 8, [...rgb]).toString("base64")}`,
    createdAt: i,
  })),
});

/** Each step uses a button of a menu or picker that then leaves it (removed, or disabled) before Escape. */
const escapes: { name: string; open(page: Page): Promise<void>; shown: string; use(page: Page): Promise<void> }[] = [
  {
    name: "the favourite backgrounds after removing one",
    async open(page) {
      await page.locator(".pane-slot:visible .pane-body").click({ button: "right", position: { x: 40, y: 40 } });
      await page.locator(".pane-context-item", { hasText: "From favorites" }).first().click();
    },
    shown: ".stock-picker",
    async use(page) {
      await expect.poll(() => page.locator(".bg-fav-remove").count()).toBe(2);
      await page.locator(".bg-fav-remove").first().click();
      await expect.poll(() => page.locator(".bg-fav-remove").count()).toBe(1);
    },
  },
  {
    name: "the folder chooser once ↑ Up is disabled",
    open: (page) => page.locator(".titlebar-button", { hasText: "Folders" }).click(),
    shown: ".file-browser",
    async use(page) {
      const up = page.locator(".file-browser-up");
      await expect.poll(() => page.locator(".file-browser-current").innerText()).not.toBe("");
      await expect
        .poll(async () => {
          if (await up.isEnabled()) await up.click();
          return up.isDisabled();
        })
        .toBe(true);
    },
  },
  {
    name: "the favourite directories menu after removing one",
    open: (page) => page.locator(".titlebar-button", { hasText: "Directories" }).click(),
    shown: ".favorites-menu",
    async use(page) {
      await expect.poll(() => page.locator(".favorites-menu .menu-remove").count()).toBe(2);
      await page.locator(".favorites-menu .menu-remove").first().click();
      await expect.poll(() => page.locator(".favorites-menu .menu-remove").count()).toBe(1);
    },
  },
];

const TWO_FAVOURITE_FOLDERS = JSON.stringify({
  items: [
    { id: "fav-a", label: "tmp", path: "/tmp" },
    { id: "fav-b", label: "root", path: "/" },
  ],
});

describe("Escape closes what is open over the panes", () => {
  it.each(escapes)("$name", async ({ open, shown, use }) => {
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const page = await openInEnglish(await harness.browser(), app, {
      "ormavel.bg-favorites.v1": TWO_FAVOURITE_BACKGROUNDS,
      "ormavel.favorites.v1": TWO_FAVOURITE_FOLDERS,
    });
    await everyPromptShown(page);
    await open(page);
    await expect.poll(() => page.locator(shown).count()).toBe(1);
    await use(page);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(shown).count()).toBe(0);
    await activePaneTakesTyping(page);
  });
});
