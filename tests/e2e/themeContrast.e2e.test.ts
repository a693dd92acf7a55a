// Every built-in theme can be read: the terminal's text, and the text of each menu and dialog,
// against what is drawn behind it, measured from the page's computed styles, at least 4.5:1.
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { THEMES } from "../../web/src/settings/themes";
import { useHarness } from "./harness";
import { openInEnglish, paneIds, programRunning, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();
const WAIT = { timeout: 60_000 };
const ENOUGH = 4.5;

interface Reading {
  text: string;
  ratio: number;
}

/**
 * Each shown text under the element: its colour (with the opacity of it and its ancestors) laid
 * over the backgrounds of its ancestors, outermost first, on the page's white, and the contrast
 * of the two as WCAG 2 defines it. Disabled controls are left out, as WCAG leaves them out.
 */
function readTexts(root: Locator): Promise<Reading[]> {
  return root.evaluate((top) => {
    const probe = document.createElement("canvas").getContext("2d", { willReadFrequently: true })!;
    const channels = (colour: string): number[] => {
      probe.clearRect(0, 0, 1, 1);
      probe.fillStyle = "#000";
      probe.fillStyle = colour;
      probe.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = probe.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = (front: number[], back: number[], alpha: number) => back.map((v, i) => (i < 3 ? front[i] * alpha + v * (1 - alpha) : 1));
    const luminance = (c: number[]) =>
      c.slice(0, 3).reduce((sum, v, i) => {
        const s = v / 255;
        return sum + [0.2126, 0.7152, 0.0722][i] * (s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4);
      }, 0);
    const ancestors = (el: Element) => {
      const chain: Element[] = [];
      for (let at: Element | null = el; at; at = at.parentElement) chain.unshift(at);
      return chain;
    };
    const readings: { text: string; ratio: number }[] = [];
    for (const el of [top, ...top.querySelectorAll("*")]) {
      const own = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent!.trim()).join(" ").trim();
      if (!own || el.getClientRects().length === 0 || !(el as HTMLElement).checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      if (el.closest(":disabled")) continue;
      let back = [255, 255, 255, 1];
      let opacity = 1;
      for (const at of ancestors(el)) {
        const style = getComputedStyle(at);
        const layer = channels(style.backgroundColor);
        back = over(layer, back, layer[3]);
        opacity *= Number(style.opacity);
      }
      const fore = channels(getComputedStyle(el).color);
      const text = over(fore, back, fore[3] * opacity);
      const [light, dark] = [luminance(text), luminance(back)].sort((a, b) => b - a);
      readings.push({ text: own.slice(0, 40), ratio: Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100 });
    }
    return readings;
  });
}

/** The texts that fall short, as "text (ratio)". */
const shortOf = (readings: Reading[]) => readings.filter((r) => r.ratio < ENOUGH).map((r) => `${r.text} (${r.ratio})`);

async function readOpened(page: Page, selector: string): Promise<Reading[]> {
  const opened = page.locator(selector).first();
  await opened.waitFor(WAIT);
  return readTexts(opened);
}

describe("the built-in themes", () => {
  it.each(THEMES.map(([name]) => name))("%s: the terminal, the menus and the dialogs can be read", async (themeName) => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const browser = await harness.browser();
    // What the settings dialog stores when the theme is chosen.
    const page = await openInEnglish(browser, app);
    await page.evaluate((name) => {
      const store = JSON.parse(localStorage.getItem("ormavel.profiles.v1")!);
      store.profiles[0].settings.themeName = name;
      localStorage.setItem("ormavel.profiles.v1", JSON.stringify(store));
    }, themeName);
    await page.reload();
    await expect.poll(() => paneIds(page), WAIT).toHaveLength(1);
    const [pane] = await paneIds(page);
    await typeInFocused(page, "echo readable-$((6*7))");
    await waitForScreen(page, pane, /^readable-42$/m);

    const short: Record<string, string[]> = {};
    short.terminal = shortOf(await readTexts(page.locator(".pane-wrap .xterm-rows")));

    await page.locator(".pane-wrap .xterm-screen").click({ button: "right" });
    short.paneMenu = shortOf(await readOpened(page, ".pane-context-menu"));
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".pane-context-menu").count(), WAIT).toBe(0);

    for (const title of ["Split", "Directories", "Layouts"]) {
      const button = page.locator(".titlebar-button", { hasText: title });
      await button.click();
      short[title] = shortOf(await readOpened(page, ".menu-panel"));
      if (themeName === "github-light" && title === "Layouts") await screenshot(page, "theme-github-light-layouts.png");
      await page.getByTestId("menu-layer").click({ position: { x: 10, y: 300 } });
      await expect.poll(() => page.locator(".menu-panel").count(), WAIT).toBe(0);
    }

    await page.locator(".titlebar-settings").click();
    short.settings = shortOf(await readOpened(page, ".settings-panel"));
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".settings-panel").count(), WAIT).toBe(0);

    // The question before closing a pane whose program runs.
    await page.locator(".pane-wrap .xterm-screen").click();
    await typeInFocused(page, "sleep 1007");
    await expect.poll(() => programRunning(["sleep", "1007"]), WAIT).toBe(true);
    await page.keyboard.press("Control+Alt+Shift+W");
    short.closeQuestion = shortOf(await readOpened(page, ".confirm-dialog"));
    if (themeName === "github-light") await screenshot(page, "theme-github-light-question.png");
    await page.keyboard.press("Escape");

    expect(Object.fromEntries(Object.entries(short).filter(([, texts]) => texts.length > 0))).toEqual({});
  });
});
