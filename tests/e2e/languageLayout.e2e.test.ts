// The page in each language as a user sees it: Arabic and Hebrew laid out right to left with
// terminals and commands left to right, long translations that still fit their buttons, tabs and
// rows, and no English left on the workspace, the assistant bar or the panels in any language.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { readTable, scanPage } from "../../web/src/i18n/check/scan.mjs";
import { SAME_EVERYWHERE } from "../../web/src/i18n/check/sameEverywhere";
import { startFakeRelay } from "../support/fake_relay.mjs";
import { useHarness, type RunningApp } from "./harness";
import { englishPage, loopbackSharing, openPairingPanel, useCleanup } from "./pairingPanel";
import { screenshot } from "./workspacePage";

const harness = useHarness();
const cleanup = useCleanup();

const pageTexts = scanPage().texts;
const tables = new Map<string, Record<string, string>>();

/** A page text as the language shows it: its Japanese source, its English key, or its table's entry. */
function say(code: string, english: string): string {
  if (code === "ja") return pageTexts.get(english)!.japanese;
  if (code === "en") return english;
  if (!tables.has(code)) tables.set(code, readTable(code) as Record<string, string>);
  return tables.get(code)![english];
}

/** Page texts of another language (English, or Japanese for English) that this language never shows. */
function foreignTexts(code: string): Set<string> {
  const all = [...pageTexts].filter(([english, { japanese }]) => !SAME_EVERYWHERE.has(english) && japanese !== english);
  const own = new Set(all.map(([english]) => say(code, english)));
  const others = code === "en" ? all.map(([, { japanese }]) => japanese) : all.map(([english]) => english);
  return new Set(others.filter((text) => !own.has(text)));
}

const startingWith = (text: string) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`);

/** The app sharing over loopback (its relay a local fake), its page in English with a key bound to the pairing panel. */
async function startSharingApp(): Promise<{ app: RunningApp; page: Page }> {
  const relay = await startFakeRelay();
  cleanup(() => relay.close());
  const app = await harness.start({ env: loopbackSharing(relay.url) });
  const page = await englishPage(harness, app);
  await page.setViewportSize({ width: 1280, height: 860 });
  await openPairingPanel(page);
  await page.keyboard.press("Escape");
  await expect.poll(() => page.locator(".remote-panel").count()).toBe(0);
  return { app, page };
}

const documentLanguage = (page: Page) =>
  page.evaluate(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir }));

/** ⚙ → General → Language, as a user picks it; the settings dialog stays open. */
async function chooseLanguage(page: Page, code: string): Promise<void> {
  if ((await page.locator(".settings-panel").count()) === 0) await page.locator(".titlebar-settings").click();
  await page.locator('.settings-tab[data-tab="general"]').click();
  await page.locator('.settings-body select:has(option[value="ar"])').selectOption(code);
  await expect.poll(() => documentLanguage(page).then((d) => d.lang)).toBe(code);
  await expect.poll(() => page.locator(".settings-tab-open").innerText()).toBe(say(code, "General"));
}

async function closeWithEscape(page: Page, selector: string): Promise<void> {
  await page.keyboard.press("Escape");
  await expect.poll(() => page.locator(selector).count()).toBe(0);
}

/**
 * Opens every place in turn as a user does, calling look() while each shows: each settings tab
 * (the dialog open at the start, as choosing a language leaves it), the assistant bar with its
 * examples, its list of things to do, the guide and the pairing panel. The title bar and tab bar
 * show in every place. Ends with every panel closed.
 */
async function tour(page: Page, look: (place: string) => Promise<void>): Promise<void> {
  const tabs = await page.locator(".settings-tab").evaluateAll((els) => els.map((el) => el.getAttribute("data-tab")!));
  for (const tab of tabs) {
    await page.locator(`.settings-tab[data-tab="${tab}"]`).click();
    await look(`settings: ${tab}`);
  }
  await closeWithEscape(page, ".settings-layer");

  await page.keyboard.press("Control+Alt+Shift+K");
  await expect.poll(() => page.locator(".ai-bar .ai-popover").isVisible()).toBe(true);
  await look("assistant bar");
  await page.locator(".ai-bar .ai-button").first().click();
  await expect.poll(() => page.locator(".recipe-picker").isVisible()).toBe(true);
  await look("things you can do");
  await page.locator(".recipe-guide").click();
  const guide = page.locator("[data-testid=guide-panel]");
  await expect.poll(() => guide.locator(".guide-step").count()).toBeGreaterThan(0);
  await look("guide");
  await guide.locator(".guide-finish-head").click();
  await expect.poll(() => guide.count()).toBe(0);

  await page.keyboard.press("Control+Alt+I");
  await expect.poll(() => page.locator(".remote-panel .remote-mono").count()).toBeGreaterThan(0);
  await look("pairing panel");
  await closeWithEscape(page, ".remote-panel");

  const menus = await page.locator(".titlebar-button[aria-expanded]:not(.profile-picker)").count();
  for (let i = 0; i < menus; i++) {
    await page.locator(".titlebar-button[aria-expanded]:not(.profile-picker)").nth(i).click();
    await expect.poll(() => page.locator(".menu-panel").count()).toBe(1);
    await look(`title bar menu ${i + 1}`);
    await page.getByTestId("menu-layer").click({ position: { x: 5, y: 400 } });
    await expect.poll(() => page.locator(".menu-panel").count()).toBe(0);
  }
}

/** Every text the page shows outside its terminals (a select shows its chosen option), and the visible placeholders. */
const shownTexts = (page: Page) =>
  page.evaluate(() => {
    const shown: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent!.trim();
      const parent = node.parentElement!;
      if (text === "" || parent.closest(".xterm, script, style")) continue;
      const option = parent.closest("option");
      const visible = option ? option.selected && option.closest("select")!.checkVisibility() : parent.checkVisibility({ visibilityProperty: true });
      if (visible) shown.push(text);
    }
    for (const field of document.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>("input[placeholder], textarea[placeholder]"))
      if (field.value === "" && field.checkVisibility()) shown.push(field.placeholder.trim());
    return shown;
  });

/**
 * Buttons, tabs and rows whose text is wider than their box, unless cut with an ellipsis where a title
 * shows it whole, and menus that reach past the window's edges.
 */
const clippedTexts = (page: Page) =>
  page.evaluate(() => {
    const clipped: string[] = [];
    const boxes = "button, [role=tab], label, .settings-row, .settings-row-label, .settings-row-control, .recipe-entry, .tab-label, .guide-step-head";
    for (const el of document.querySelectorAll<HTMLElement>(boxes)) {
      if (el.closest(".xterm") || !el.checkVisibility({ visibilityProperty: true }) || el.scrollWidth <= el.clientWidth + 1) continue;
      const text = el.innerText.trim();
      const titled = getComputedStyle(el).textOverflow === "ellipsis" && (el.closest("[title]")?.getAttribute("title") ?? "").includes(text);
      if (!titled) clipped.push(`${el.className || el.tagName} (${el.scrollWidth} > ${el.clientWidth}): ${text.slice(0, 80)}`);
    }
    for (const panel of document.querySelectorAll<HTMLElement>(".menu-panel")) {
      const { left, right } = panel.getBoundingClientRect();
      if (left < 0 || right > window.innerWidth) clipped.push(`${panel.className} outside the window (${Math.round(left)} to ${Math.round(right)} of ${window.innerWidth})`);
    }
    return clipped;
  });

/** The names of the user's profiles: their own data, shown as named (the first is "既定" in every language). */
const profileNames = async (page: Page) =>
  new Set(
    await page.evaluate(() => {
      const stored = JSON.parse(localStorage.getItem("ormavel.profiles.v1") ?? "{}") as { profiles?: { name: string }[] };
      return (stored.profiles ?? []).map((profile) => profile.name);
    }),
  );

const direction = (page: Page, selector: string) => page.locator(selector).first().evaluate((el) => getComputedStyle(el).direction);

/** The characters of `part` inside the element's text, in the order they appear from left to right on screen. */
const seenLeftToRight = (page: Page, selector: string, part: string) =>
  page.locator(selector).first().evaluate((el, part) => {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.textContent!.indexOf(part);
      if (at < 0) continue;
      const range = document.createRange();
      const placed = [...part].map((char, i) => {
        range.setStart(node, at + i);
        range.setEnd(node, at + i + 1);
        return { char, x: range.getBoundingClientRect().left };
      });
      return placed.sort((a, b) => a.x - b.x).map((p) => p.char).join("");
    }
    return `(no "${part}" in ${el.textContent})`;
  }, part);

describe("languages on screen", () => {
  it("lays Arabic and Hebrew out right to left, translated, with terminals, commands, paths and keys left to right", async () => {
    const { app, page } = await startSharingApp();
    for (const code of ["ar", "he"]) {
      await chooseLanguage(page, code);
      expect(await documentLanguage(page)).toEqual({ lang: code, dir: "rtl" });
      expect(await page.locator(".settings-title").innerText()).toMatch(startingWith(say(code, "Ormavel Settings")));
      expect(await direction(page, ".settings-panel")).toBe("rtl");
      // The profile's name follows the title, so it stands to the left of all of it.
      const [nameRight, titleLeft] = await page.locator(".settings-title").evaluate((title) => {
        const range = document.createRange();
        range.selectNodeContents(title.firstChild!);
        return [title.querySelector(".settings-profile-name")!.getBoundingClientRect().right, range.getBoundingClientRect().left];
      });
      expect(nameRight).toBeLessThan(titleLeft);

      // A tab name token beside its translated meaning: the token keeps its braces where they are.
      await page.locator('.settings-body select:has(option[value="custom"])').selectOption("custom");
      expect(await direction(page, ".settings-token code")).toBe("ltr");
      expect(await seenLeftToRight(page, ".settings-token", "{dir}")).toBe("{dir}");
      await page.locator('.settings-body select:has(option[value="custom"])').selectOption("tail");
      await page.locator('.settings-tab[data-tab="keys"]').click();
      expect(await page.locator('.settings-key-row[data-action="remote_pair"] .settings-row-label').innerText()).toBe(say(code, "Connect iPhone…"));
      expect(await direction(page, '.settings-key-row[data-action="remote_pair"] .settings-key')).toBe("ltr");
      await page.locator('.settings-tab[data-tab="ai"]').click();
      expect(await direction(page, ".settings-ai-url")).toBe("ltr");
      await closeWithEscape(page, ".settings-layer");

      expect(await page.locator(".tab-new").getAttribute("title")).toMatch(startingWith(say(code, "New tab")));
      // A favourite folder typed into its field: the path reads left to right, its slashes in place.
      await page.locator(".titlebar-button", { hasText: `★ ${say(code, "Directories")}` }).click();
      const path = `${app.folders.env.HOME}/`;
      await page.locator(".favorite-path-field").fill(path);
      expect(await direction(page, ".favorite-path-field")).toBe("ltr");
      await page.locator(".favorites-menu .menu-wide").click();
      await expect.poll(() => page.locator(".favorite-path").last().innerText()).toBe(path);
      expect(await seenLeftToRight(page, ".favorite-path >> nth=-1", path)).toBe(path);
      await page.locator("[data-testid=menu-layer]").click({ position: { x: 5, y: 400 } });
      await expect.poll(() => page.locator(".favorites-menu").count()).toBe(0);
      expect(await page.locator(".tab-strip [role=tab]").first().evaluate((el) => getComputedStyle(el).direction)).toBe("rtl");
      expect(await direction(page, ".xterm")).toBe("ltr");

      // The assistant bar: an example with a command in its sentence keeps the command's order; a task
      // from its list opens a card whose command field reads left to right.
      await page.keyboard.press("Control+Alt+Shift+K");
      const example = page.locator(".ai-suggestion", { hasText: "git pull" });
      expect(await example.innerText()).toBe(`✦ ${say(code, "Pull the latest changes (git pull)")}`);
      expect(await seenLeftToRight(page, '.ai-suggestion:has-text("git pull")', "git pull")).toBe("git pull");
      expect(await direction(page, ".ai-bar")).toBe("rtl");
      await screenshot(page, `language-layout-examples-${code}.png`);
      await page.locator(".ai-bar .ai-button").first().click();
      await expect.poll(() => page.locator(".ai-bar .ai-button").first().innerText()).toBe(say(code, "Things you can do"));
      const pull = page.locator(".recipe-entry", { hasText: say(code, "Pull the latest") });
      await pull.click();
      await expect.poll(() => page.locator(".ai-command").inputValue()).toBe("git pull");
      expect(await direction(page, ".ai-command")).toBe("ltr");
      expect(await direction(page, ".ai-card kbd")).toBe("ltr");
      expect(await page.locator(".ai-card .ai-run").innerText()).toMatch(startingWith(say(code, "Run")));
      await screenshot(page, `language-layout-card-${code}.png`);
      await page.locator(".ai-card .ai-close").click();

      // The guide: its steps' commands read left to right inside the right-to-left panel.
      await page.locator(".ai-bar .ai-button").first().click();
      await page.locator(".recipe-guide").click();
      const guide = page.locator("[data-testid=guide-panel]");
      await expect.poll(() => guide.locator(".guide-title").innerText()).toBe(say(code, "Guide"));
      expect(await direction(page, "[data-testid=guide-panel]")).toBe("rtl");
      expect(await direction(page, ".guide-step-command")).toBe("ltr");
      await screenshot(page, `language-layout-guide-${code}.png`);
      await guide.locator(".guide-finish-head").click();

      // The pairing panel: its address and token are left to right.
      await page.keyboard.press("Control+Alt+I");
      await expect.poll(() => page.locator(".remote-panel .settings-title").innerText()).toBe(say(code, "Connect iPhone"));
      expect(await direction(page, ".remote-panel")).toBe("rtl");
      expect(await direction(page, ".remote-panel .remote-mono")).toBe("ltr");
      await screenshot(page, `language-layout-pairing-${code}.png`);
      await closeWithEscape(page, ".remote-panel");
    }
  }, 120_000);

  it("leaves no English (or Japanese) anywhere in each language, and no clipped text in the longest and right-to-left ones", async () => {
    const { page } = await startSharingApp();
    // A small window, where long texts run out of room first.
    await page.setViewportSize({ width: 900, height: 700 });
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="general"]').click();
    const codes = await page
      .locator('.settings-body select:has(option[value="ar"]) option')
      .evaluateAll((els) => els.map((el) => (el as HTMLOptionElement).value).filter((value) => value !== "system"));
    expect(codes).toHaveLength(32);
    const looked = new Set(["ar", "he", "de", "fi", "th", "hi", "zh-Hans"]);
    // DejaVu gives these real widths on any machine.
    const measured = new Set(["ar", "he", "de", "fi", "ru"]);
    for (const code of codes) {
      await chooseLanguage(page, code);
      expect(await page.locator(".tab-new").getAttribute("title")).toMatch(startingWith(say(code, "New tab")));
      const foreign = foreignTexts(code);
      const profiles = await profileNames(page);
      const left: string[] = [];
      const clipped: string[] = [];
      await tour(page, async (place) => {
        if (measured.has(code)) clipped.push(...(await clippedTexts(page)).map((what) => `${code} ${place}: ${what}`));
        for (const text of await shownTexts(page))
          if (!profiles.has(text) && [text, text.replace(/^[^\p{L}\p{N}]+/u, "")].some((t) => foreign.has(t))) left.push(`${code} ${place}: ${text}`);
        if (looked.has(code) && ["settings: general", "settings: keys", "things you can do"].includes(place))
          await screenshot(page, `language-${place.replace(/\W+/g, "-")}-${code}.png`);
      });
      expect.soft(left).toEqual([]);
      expect.soft(clipped).toEqual([]);
    }
  }, 240_000);
});
