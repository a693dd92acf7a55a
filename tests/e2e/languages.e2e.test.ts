import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import type { Page, Request } from "playwright-core";
import { describe, expect, it } from "vitest";
import { repoRoot, useHarness, type RunningApp } from "./harness";
import { paneIds, screenshot } from "./workspacePage";

const harness = useHarness();

const tablesDir = path.join(repoRoot, "web/src/i18n/tables");
const readTable = (code: string): Record<string, string> => JSON.parse(readFileSync(path.join(tablesDir, `${code}.json`), "utf8"));
const german = readTable("de");
const arabic = readTable("ar");
// Each table becomes a chunk named after its language.
const tableCodes = readdirSync(tablesDir).flatMap((name) => (name.endsWith(".json") ? [name.slice(0, -".json".length)] : []));
const tableChunk = new RegExp(String.raw`/assets/(${tableCodes.join("|")})-[\w-]+\.js$`);

/** The app's page in a browser context with the given locale; the table chunks it asks for are recorded. */
async function openWithLocale(app: RunningApp, locale: string, before?: (page: Page) => Promise<unknown>) {
  const context = await (await harness.browser()).newContext({ locale });
  const page = await context.newPage();
  const tables: string[] = [];
  page.on("request", (request: Request) => {
    const match = tableChunk.exec(new URL(request.url()).pathname);
    if (match) tables.push(match[1]);
  });
  await before?.(page);
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  return { page, tables };
}

const newTabTitle = (page: Page) => page.locator(".tab-new").getAttribute("title");
const documentLanguage = (page: Page) =>
  page.evaluate(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir }));
const languageSelect = (page: Page) => page.locator('.settings-body select:has(option[value="ar"])');

describe("the page's language", () => {
  it("follows the browser's language with only its own table, and changes from the General tab", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, tables } = await openWithLocale(app, "de-AT");
    await expect.poll(() => newTabTitle(page)).toMatch(new RegExp(`^${german["New tab"]}`));
    expect(await documentLanguage(page)).toEqual({ lang: "de", dir: "ltr" });
    expect(tables).toEqual(["de"]);

    // The entry chunk carries no translation: each table comes with its own chunk only.
    const entry = await page.locator('script[type="module"]').first().getAttribute("src");
    const entryText = await page.evaluate((src) => fetch(src!).then((r) => r.text()), entry);
    const leaked = Object.values(german).filter((text) => text.length >= 12 && !(text in german) && entryText.includes(JSON.stringify(text).slice(1, -1)));
    expect(leaked).toEqual([]);

    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="general"]').click();
    await expect.poll(() => page.locator(".settings-title").innerText()).toMatch(new RegExp(`^${german["Ormavel Settings"]}`));
    await screenshot(page, "languages-settings-de.png");

    await languageSelect(page).selectOption("ar");
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });
    await expect.poll(() => page.locator(".settings-title").innerText()).toMatch(new RegExp(`^${arabic["Ormavel Settings"]}`));
    expect(await newTabTitle(page)).toMatch(new RegExp(`^${arabic["New tab"]}`));
    // Terminals keep reading left to right on a right-to-left page.
    expect(await page.locator(".xterm").first().evaluate((el) => getComputedStyle(el).direction)).toBe("ltr");
    expect(await page.locator(".settings-panel").evaluate((el) => getComputedStyle(el).direction)).toBe("rtl");
    await screenshot(page, "languages-settings-ar.png");

    await languageSelect(page).selectOption("de");
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "de", dir: "ltr" });
    expect(await page.evaluate(() => localStorage.getItem("ormavel.language.v1"))).toBe("de");
  });

  it("reaches a workspace shown before its slow table arrived", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page } = await openWithLocale(app, "en-US", async (page) => {
      await page.addInitScript(() => localStorage.setItem("ormavel.language.v1", "ar"));
      // Held well past the boot's 3 s limit, so the workspace surely shows first.
      await page.route(tableChunk, (route) => setTimeout(() => void route.continue(), 6_000));
    });
    // The workspace shows after the boot's time limit, in Japanese, then turns Arabic without a reload.
    expect(await newTabTitle(page)).toMatch(/^新規タブ/);
    expect(await documentLanguage(page)).toEqual({ lang: "ja", dir: "ltr" });
    await page.evaluate(() => ((window as { sameLoad?: boolean }).sameLoad = true));
    await expect.poll(() => newTabTitle(page)).toMatch(new RegExp(`^${arabic["New tab"]}`));
    expect(await documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });
    expect(await page.evaluate(() => (window as { sameLoad?: boolean }).sameLoad)).toBe(true);
  });

  it("maps browser locales to the languages they stand for", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    for (const [locale, lang, dir] of [
      ["zh-TW", "zh-Hant", "ltr"],
      ["pt-BR", "pt-BR", "ltr"],
      ["nn-NO", "nb", "ltr"],
      ["iw", "he", "rtl"],
      ["in-ID", "id", "ltr"],
    ]) {
      const context = await (await harness.browser()).newContext({ locale });
      const page = await context.newPage();
      await page.goto(app.pageUrl());
      await expect.poll(() => documentLanguage(page), { message: locale }).toEqual({ lang, dir });
      await context.close();
    }
  });

  it("ends on the last of two quick choices when the first one's table is slower", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const germanChunk = /\/assets\/de-[\w-]+\.js$/;
    const { page } = await openWithLocale(app, "en-US", (page) =>
      page.route(germanChunk, (route) => setTimeout(() => void route.continue(), 2_000)),
    );
    await expect.poll(() => newTabTitle(page)).toMatch(/^New tab/);
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="general"]').click();
    const germanArrives = page.waitForResponse(germanChunk);
    await languageSelect(page).selectOption("de");
    await languageSelect(page).selectOption("ar");
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });
    // Importing the same chunk again settles once the page has run it; the late choice's own code has then had its turn.
    const germanUrl = (await germanArrives).url();
    // A string, so that the test runner leaves its import alone.
    await page.evaluate(`import(${JSON.stringify(germanUrl)}).then(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))))`);
    expect(await documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });
    expect(await page.evaluate(() => localStorage.getItem("ormavel.language.v1"))).toBe("ar");
    expect(await newTabTitle(page)).toMatch(new RegExp(`^${arabic["New tab"]}`));
  });
});
