// Backgrounds from the pane menu: stock photos from a local fake of the services (reached under
// their real names over TLS), saved as files, per folder, kept across a restart; favourites; keys.
import { chmod, mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { pngOf, startFakeStockServer } from "../support/fake_stock_server.mjs";
import { answeredSince, callMark, recordBridgeCalls } from "./bridgeCalls";
import { programPath, repoRoot, useHarness, type RunningApp, type UserFolders } from "./harness";
import { focusedPaneId, screenshot, typeInFocused } from "./workspacePage";

type Fake = Awaited<ReturnType<typeof startFakeStockServer>>;
let fake: Fake | undefined;
afterEach(async () => {
  await fake?.close();
  fake = undefined;
});

const KEYS = { unsplash: "u-key", pixabay: "p-key", pexels: "x-key" };
const keysFile = (folders: UserFolders) => path.join(folders.env.XDG_CONFIG_HOME, "com.ormavel.mac", "stock_api_keys.json");

async function writeKeys(folders: UserFolders): Promise<void> {
  await mkdir(path.dirname(keysFile(folders)), { recursive: true });
  await writeFile(keysFile(folders), JSON.stringify(KEYS));
  await chmod(keysFile(folders), 0o600);
}

const stockEnv = (server: Fake) => ({ ORMAVEL_STOCK_CONNECT_TO: `127.0.0.1:${server.port}`, ORMAVEL_STOCK_CA_FILE: server.ca });

/** The browser shows thumbnails from the services' image hosts; here they come from the test, never the network. */
async function serveThumbnails(context: BrowserContext): Promise<void> {
  await context.route(/^https:\/\//, (route) => route.fulfill({ contentType: "image/png", body: pngOf(32, 20, [200, 120, 40]) }));
}

type Storage = Awaited<ReturnType<BrowserContext["storageState"]>>;

/** Opens the page with the given storage; every address the page asks for is added to `requested`. */
async function openWith(browser: Browser, app: RunningApp, storage?: Storage, requested: string[] = []): Promise<Page> {
  // The desktop window's storage outlives the program; the browser's is kept per address, which changes per run.
  const storageState = storage && { cookies: [], origins: storage.origins.map((o) => ({ ...o, origin: app.origin })) };
  const context = await browser.newContext({ storageState });
  context.on("request", (request) => requested.push(request.url()));
  await serveThumbnails(context);
  const page = await context.newPage();
  recordBridgeCalls(page);
  await page.goto(app.pageUrl());
  await page.waitForFunction(() => window.__ORMAVEL_BRIDGE__ !== undefined);
  return page;
}

/** The media type the program serves for the picture the visible pane shows. */
const shownPictureType = (page: Page) =>
  page.evaluate(async () => {
    const url = (document.querySelector(".pane-slot .pane-background") as HTMLElement).style.backgroundImage.slice(5, -2);
    return (await fetch(url)).headers.get("content-type");
  });

const paneBackground = (page: Page) =>
  page.locator(".pane-slot:visible .pane-background").evaluateAll((els) => els.map((el) => (el as HTMLElement).style.backgroundImage));

/** Right-clicks the pane until its menu names the folder (the shell reports it at its prompt). */
async function openMenuIn(page: Page, folder: string): Promise<void> {
  await expect
    .poll(async () => {
      if (await page.locator(".pane-context-menu").count()) await page.locator(".split-menu-backdrop").click();
      await page.locator(".pane-slot:visible .pane-body").click({ button: "right", position: { x: 40, y: 40 } });
      return page.locator(".pane-context-head").first().textContent();
    })
    .toContain(folder);
}

const menuItem = (page: Page, text: RegExp) => page.locator(".pane-context-item", { hasText: text }).first();

/** The keyboard reaches a pane once the program has started its shell, which a loaded machine delays. */
const keyboardInPane = (page: Page) => expect.poll(() => focusedPaneId(page)).not.toBe("");

/** Opens the favourites picker from the open menu, counts its tiles, and closes it with Escape. */
async function showFavourites(page: Page, tiles: number, screenshotName: string): Promise<void> {
  await menuItem(page, /From favorites|お気に入りから設定/).click();
  const favourites = page.getByRole("dialog", { name: /favorite backgrounds|お気に入りの背景/ });
  await expect.poll(() => favourites.locator(".bg-fav-thumb img").count()).toBe(tiles);
  await screenshot(page, screenshotName);
  await page.keyboard.press("Escape");
  await expect.poll(() => favourites.count()).toBe(0);
}
const savedBackgrounds = async (folders: UserFolders) =>
  readdir(path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "backgrounds")).catch(() => [] as string[]);

describe("backgrounds", () => {
  const harness = useHarness();

  // Two starts of the program and a page each: a loaded machine needs more than the usual minute.
  it("sets a stock photo as a folder's background from the pane menu, shows it only there, and keeps it after a restart", async () => {
    fake = await startFakeStockServer();
    const folders = await harness.folders();
    const home = folders.env.HOME;
    await mkdir(path.join(home, "proj"));
    await mkdir(path.join(home, "other"));
    await writeKeys(folders);
    // zsh with the program's start-up files reports its folder at each prompt.
    await writeFile(path.join(home, ".zshrc"), "PROMPT='$ '\n");
    const env = { ...stockEnv(fake), SHELL: "/usr/bin/zsh" };
    const app = await harness.start({ folders, env });
    const browser = await harness.browser();
    const page = await openWith(browser, app);
    await page.setViewportSize({ width: 1100, height: 700 });

    await keyboardInPane(page);
    await typeInFocused(page, "cd ~/proj");
    await openMenuIn(page, "proj");
    await screenshot(page, "backgrounds-menu.png");
    // Escape closes the menu and leaves the keyboard in the pane.
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".pane-context-menu").count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.classList.contains("xterm-helper-textarea"))).toBe(true);
    await openMenuIn(page, "proj");
    await menuItem(page, /From stock photos|フリー素材から選ぶ/).click();
    const picker = page.getByRole("dialog", { name: /stock photos|フリー素材/ });
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest(".stock-picker") !== null)).toBe(true);
    await page.keyboard.type("aurora");
    await page.keyboard.press("Enter");
    // The fake's photos by turns, those narrower than 1920 left out (the filter starts there).
    await expect
      .poll(() => picker.locator(".stock-picker-size").allTextContents())
      .toEqual(["2400×1500", "5000×3125", "3000×1875", "1920×1200", "2000×1250", "4000×2500"]);
    await screenshot(page, "backgrounds-stock-picker.png");
    const searches = fake.requests().filter((r) => r.path !== "/" && !r.path.startsWith("/photos/"));
    expect(searches.map((r) => r.host).sort()).toEqual(["api.pexels.com", "api.unsplash.com", "pixabay.com"]);

    await picker.locator(".stock-picker-thumb").first().click();
    await expect.poll(() => paneBackground(page)).toEqual([expect.stringContaining("/files/")]);
    await expect.poll(() => picker.count()).toBe(0);
    expect(fake.requests().some((r) => r.host === "images.unsplash.com" && r.path === "/photos/U1.png")).toBe(true);
    expect(await savedBackgrounds(folders)).toEqual([expect.stringMatching(/^[0-9a-f]{16}\.jpg$/)]);
    await screenshot(page, "backgrounds-pane.png");

    // Another folder shows none; back in the folder it shows again.
    await typeInFocused(page, "cd ~/other");
    await expect.poll(() => paneBackground(page)).toEqual([]);
    await typeInFocused(page, "cd ~/proj");
    await expect.poll(() => paneBackground(page)).toHaveLength(1);

    // The current background as a favourite, then the favourites picker lists it.
    await openMenuIn(page, "proj");
    await menuItem(page, /Add current background to favorites|今の背景をお気に入りに追加/).click();
    await openMenuIn(page, "proj");
    await showFavourites(page, 1, "backgrounds-favorites.png");

    // A HEIC file changes nothing.
    const heic = path.join(home, "photo.heic");
    await writeFile(heic, Buffer.from("not a picture this page can read"));
    await openMenuIn(page, "proj");
    const chooser = page.waitForEvent("filechooser");
    await menuItem(page, /From an image file|画像ファイルから設定/).click();
    const shown = await paneBackground(page);
    const beforeChoice = callMark(page);
    await (await chooser).setFiles(heic);
    // The page says which kinds it takes, and nothing else changes.
    await expect.poll(() => answeredSince(page, "builtin.notification.notify", beforeChoice)).toBe(1);
    expect(await paneBackground(page)).toEqual(shown);
    expect(await savedBackgrounds(folders)).toHaveLength(1);

    // After a restart, the same folder shows the same saved picture.
    const storage = await page.context().storageState();
    await app.stop();
    const again = await harness.start({ folders, env });
    const pageAgain = await openWith(browser, again, storage);
    await pageAgain.setViewportSize({ width: 1100, height: 700 });
    await keyboardInPane(pageAgain);
    await typeInFocused(pageAgain, "cd ~/proj");
    await expect.poll(() => paneBackground(pageAgain)).toEqual([expect.stringContaining(again.origin)]);
    expect(await shownPictureType(pageAgain)).toMatch(/^image\/jpeg/);
    await screenshot(pageAgain, "backgrounds-after-restart.png");
  }, 120_000);

  it("reads stored backgrounds of any shape without loading an outside address, asks for keys without any, moves the keys file into the keyring at the first search, and makes a wallpaper in the Studio", async () => {
    fake = await startFakeStockServer();
    const folders = await harness.folders();
    const home = folders.env.HOME;
    await writeFile(path.join(home, ".zshrc"), "PROMPT='$ '\n");
    const wrapper = path.join(folders.root, "ormavel-with-keyring");
    await writeFile(wrapper, `#!/bin/sh\nexec "${path.join(repoRoot, "tests/support/with_keyring.sh")}" "${programPath()}" "$@"\n`);
    await chmod(wrapper, 0o755);
    const app = await harness.start({ folders, env: { ...stockEnv(fake), SHELL: "/usr/bin/zsh" }, program: wrapper });

    // Stored values as an imported settings file may hold them: wrong types, an outside address, and
    // a picture whose quote would end url("…") and name an outside address after it.
    const outside = "https://outside.example/x.png";
    const quoted = `data:image/png;base64,AA=="), url("${outside}`;
    const stored = {
      "ormavel.profiles.v1": {
        activeId: "p",
        profiles: [
          { id: "p", name: "P", settings: { backgroundImage: quoted, opacity: 1 } },
          { id: "q", name: "Q", settings: { backgroundImage: 42 } },
        ],
      },
      "ormavel.dir-backgrounds.v1": {
        items: [{ id: "d1", dir: home, backgroundImage: outside }, { id: "d2", dir: 7, backgroundImage: quoted }, "d3"],
      },
      "ormavel.bg-favorites.v1": {
        items: [
          { id: "f1", dataUrl: quoted, createdAt: 2 },
          { id: "f2", dataUrl: outside, createdAt: 1 },
          { id: "f3", dataUrl: {}, createdAt: "now" },
        ],
      },
    };
    const storage: Storage = {
      cookies: [],
      origins: [{ origin: app.origin, localStorage: Object.entries(stored).map(([name, value]) => ({ name, value: JSON.stringify(value) })) }],
    };
    const requested: string[] = [];
    const page = await openWith(await harness.browser(), app, storage, requested);
    await page.setViewportSize({ width: 1100, height: 700 });

    // The window works: the shell reports its folder, whose stored background is an outside address.
    await keyboardInPane(page);
    await typeInFocused(page, "cd ~");
    await openMenuIn(page, path.basename(home));
    expect(await paneBackground(page)).toEqual([]);
    const termBg = await page.locator(".pane-slot:visible .pane-wrap").evaluate((el) => getComputedStyle(el).getPropertyValue("--term-bg"));
    expect(termBg.replace(/\s/g, "")).toMatch(/,1\)$/);
    await showFavourites(page, 2, "backgrounds-stored-values.png");

    await openMenuIn(page, path.basename(home));
    await menuItem(page, /From stock photos|フリー素材から選ぶ/).click();
    const picker = page.getByRole("dialog", { name: /stock photos|フリー素材/ });
    await picker.getByRole("button", { name: "aurora" }).click();
    await expect.poll(() => picker.locator(".stock-picker-error").textContent()).toContain("stock_api_keys.json");
    expect(fake.requests()).toEqual([]);

    await writeKeys(folders);
    await picker.getByRole("button", { name: "aurora" }).click();
    await expect.poll(() => picker.locator(".stock-picker-size").count()).toBe(6);
    await expect.poll(async () => JSON.parse(await readFile(keysFile(folders), "utf8"))).toEqual({});
    // The next search finds the keys in the keyring.
    fake.clear();
    await picker.getByRole("button", { name: "galaxy" }).click();
    await expect.poll(() => fake!.requests().map((r) => r.authorization ?? r.query.split("&")[0]).sort()).toEqual([
      "Client-ID u-key",
      "key=p-key",
      "x-key",
    ]);
    await page.keyboard.press("Escape");
    await expect.poll(() => picker.count()).toBe(0);

    // The Wallpaper Studio: a stock photo with text and a logo becomes the profile's background.
    const logo = path.join(home, "logo.png");
    await writeFile(logo, pngOf(40, 40, [255, 255, 255]));
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="appearance"]').click();
    await page.getByRole("button", { name: /Wallpaper Studio|壁紙スタジオ/ }).click();
    const studio = page.getByRole("dialog", { name: /Wallpaper Studio|壁紙スタジオ/ });
    await studio.getByRole("button", { name: /From stock photos|フリー素材から選ぶ/ }).click();
    const studioPicker = page.getByRole("dialog", { name: /stock photos|フリー素材/ });
    await studioPicker.getByRole("button", { name: "aurora" }).click();
    await studioPicker.locator(".stock-picker-thumb").nth(2).click();
    await expect.poll(() => studioPicker.count()).toBe(0);
    await studio.getByPlaceholder(/project name|プロジェクト名/).fill("Ormavel 🚀");
    const logoChooser = page.waitForEvent("filechooser");
    await studio.getByRole("button", { name: /^(Choose image|画像を選ぶ)$/ }).click();
    await (await logoChooser).setFiles(logo);
    await expect.poll(() => studio.locator(".wallpaper-logo").count()).toBe(1);
    await expect.poll(() => studio.locator(".wallpaper-preview").count()).toBe(1);
    await studio.locator(".wallpaper-preview").scrollIntoViewIfNeeded();
    await screenshot(page, "backgrounds-studio.png");
    await studio.getByRole("button", { name: /Set as background|背景に設定/ }).click();
    await expect.poll(() => studio.count()).toBe(0);
    // The file is saved first; the profile takes its address when the save answers.
    await expect
      .poll(() => page.evaluate(() => JSON.parse(localStorage.getItem("ormavel.profiles.v1")!).profiles[0].settings.backgroundImage))
      .toContain("/files/");
    await page.keyboard.press("Escape");

    // Outside the folder whose stored background is refused, the pane shows the new picture.
    await typeInFocused(page, "cd /");
    await expect.poll(() => paneBackground(page)).toEqual([expect.stringContaining("/files/")]);
    expect(await shownPictureType(page)).toMatch(/^image\/jpeg/);
    await screenshot(page, "backgrounds-studio-applied.png");
    // Nothing above, the settings' preview of the stored profile value included, asked for an outside address.
    expect(requested.filter((url) => url.includes("outside.example"))).toEqual([]);
    await app.stop();
  });
});
