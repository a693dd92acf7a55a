import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useHarness } from "./harness";
import { NoticeBus } from "./noticeBus";
import { activeTab, paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

async function englishPage(app: { pageUrl(): string }): Promise<Page> {
  const context = await (await harness.browser()).newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } });
  // English, and past the first-run wizard.
  await context.addInitScript(() => {
    localStorage.setItem("ormavel.language.v1", "en");
    localStorage.setItem("ormavel.onboarding-seen.v1", "1");
  });
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  return page;
}

const settingsOpen = (page: Page) => page.locator(".settings-layer").count();
const keyShown = (page: Page, action: string) => page.locator(`.settings-key-row[data-action="${action}"] .settings-key`).innerText();
const rowButton = (page: Page, action: string, text: string) =>
  page.locator(`.settings-key-row[data-action="${action}"] button`, { hasText: text });

/** A one-colour PNG of w x h pixels. */
function png(w: number, h: number): Buffer {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes: Buffer) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(w * 3, Buffer.from([200, 90, 40]))]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: h }, () => row)));
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk("IHDR", header), chunk("IDAT", pixels), chunk("IEND", Buffer.alloc(0))]);
}

describe("the settings dialog's tabs", () => {
  it("opens every tab from its key; profile edits reach the pane; a rebound key survives a reload; closing mid-recording gives the keys back", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await englishPage(app);
    await typeInFocused(page, "echo ready");

    await page.keyboard.press("Control+Shift+Comma");
    await expect.poll(() => settingsOpen(page)).toBe(1);
    const tabs = await page.locator(".settings-tab").evaluateAll((els) => els.map((el) => el.getAttribute("data-tab")!));
    expect(tabs).toEqual(["general", "notify", "profile", "appearance", "text", "keys", "ai", "logs"]);
    for (const tab of tabs) {
      await page.locator(`.settings-tab[data-tab="${tab}"]`).click();
      await expect.poll(() => page.locator(".settings-body").getAttribute("data-open-tab")).toBe(tab);
      await expect.poll(() => page.locator(".settings-footer button").allInnerTexts()).toEqual(["Export", "Auto backup", "Import"]);
      await screenshot(page, `settings-tab-${tab}.png`);
    }

    // Profiles: the name and the chip show at once in the title bar's picker of the pane's profile.
    await page.locator('.settings-tab[data-tab="profile"]').click();
    await page.locator('input[aria-label="Name"]').fill("Work");
    await page.locator('[data-chip="Go"]').click();
    const picker = page.locator(".profile-picker.titlebar-button");
    await expect.poll(() => picker.locator(".profile-picker-name").innerText()).toBe("Work");
    await expect.poll(() => picker.locator(".tab-icon-chip").innerText()).toBe("Go");
    await screenshot(page, "settings-tab-profile-edited.png");

    // A new profile dragged onto the first row takes its place; a click makes Work active again.
    await page.locator(".settings-row-buttons button", { hasText: "New" }).click();
    const row = (name: string) => page.locator(".settings-profile-row", { hasText: name });
    await row("Profile 2").dragTo(row("Work"));
    await expect.poll(() => page.locator(".settings-profile-row-name").allInnerTexts()).toEqual(["Profile 2", "Work"]);
    await row("Work").click();
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("ormavel.profiles.v1")!));
    await expect.poll(async () => (await stored()).profiles.map((p: { name: string }) => p.name)).toEqual(["Profile 2", "Work"]);
    await expect.poll(() => page.locator(".settings-profile-name").innerText()).toBe("Work");

    // Appearance: a chosen image becomes the pane's background.
    await page.locator('.settings-tab[data-tab="appearance"]').click();
    await page.locator(".settings-background-chooser").setInputFiles({ name: "bg.png", mimeType: "image/png", buffer: png(64, 40) });
    await expect.poll(() => page.locator(".settings-group-footer", { hasText: "Background image set" }).count()).toBe(1);
    await expect.poll(() => page.locator(".pane-background").count()).toBe(1);
    await screenshot(page, "settings-tab-appearance-image.png");
    // Stock photos open their picker over the settings; Escape closes only the picker.
    await page.locator(".settings-body button", { hasText: "Use stock photos" }).click();
    const stockPicker = page.getByRole("dialog", { name: /stock photos/ });
    await expect.poll(() => stockPicker.isVisible()).toBe(true);
    await screenshot(page, "settings-tab-appearance-stock.png");
    await page.keyboard.press("Escape");
    await expect.poll(() => stockPicker.count()).toBe(0);
    expect(await settingsOpen(page)).toBe(1);

    // Text: the app-wide size reaches the terminal.
    await page.locator('.settings-tab[data-tab="text"]').click();
    await page.locator('input[aria-label="Font size (app-wide)"]').fill("18");
    await expect
      .poll(() => page.locator(".xterm-char-measure-element").first().evaluate((el) => getComputedStyle(el).fontSize))
      .toBe("18px");

    // Keys: a new key for "New tab"; then a recording ended by a click beside the dialog.
    await page.locator('.settings-tab[data-tab="keys"]').click();
    await rowButton(page, "new_tab", "Change").click();
    await page.keyboard.press("Control+Alt+Y");
    await expect.poll(() => keyShown(page, "new_tab")).toBe("Ctrl+Alt+Y");
    await rowButton(page, "find", "Change").click();
    await expect.poll(() => keyShown(page, "find")).toBe("Press a key…");
    await page.mouse.click(8, 400);
    await expect.poll(() => settingsOpen(page)).toBe(0);
    const id = await typeInFocused(page, "echo typed-$((40 + 2))");
    await waitForScreen(page, id, /^typed-42$/m);
    const keys = await page.evaluate(() => JSON.parse(localStorage.getItem("ormavel.keybindings.v3") ?? "{}"));
    expect([keys.new_tab, keys.find]).toEqual(["ctrl+alt+y", "ctrl+shift+f"]);

    await page.reload();
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await typeInFocused(page, "echo reloaded");
    await page.keyboard.press("Control+Alt+Y");
    await expect.poll(() => page.locator('.tab-strip [role="tab"]').count()).toBe(2);
    expect(await activeTab(page)).toBe(1);
  });
});

describe("importing a settings file", () => {
  let bus: NoticeBus | undefined;
  afterEach(() => bus?.stop());

  it("backs the settings up after the start; says Import failed for a file that is not JSON; Replace of a good file backs up, imports and reloads", async () => {
    bus = new NoticeBus();
    // Thirty older backups and a note of the user's in the backup folder.
    const folders = await harness.folders();
    const backups = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "backups");
    await mkdir(backups, { recursive: true });
    const older = Array.from({ length: 30 }, (_, i) => `config-${1_000_000_000_000 + i}.json`);
    for (const name of [...older, "notes.txt"]) await writeFile(path.join(backups, name), "{}");
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh", DBUS_SESSION_BUS_ADDRESS: bus.address } });
    const page = await englishPage(app);
    const latestBackup = () => readFile(path.join(backups, "config-latest.json"), "utf8").then(JSON.parse, () => null);
    const timestamped = async () => (await readdir(backups)).filter((name) => /^config-\d{13}\.json$/.test(name)).sort();
    await expect.poll(latestBackup).toMatchObject({
      app: "ormavel",
      kind: "settings-export",
      version: 1,
      data: { "ormavel.language.v1": "en" },
    });
    // The start's backup pushed out the oldest one only.
    await expect.poll(timestamped).toEqual([...older.slice(1), expect.stringMatching(/^config-\d{13}\.json$/)]);
    expect(await readdir(backups)).toContain("notes.txt");

    const snapshot = () =>
      page.evaluate(() => ["ormavel.profiles.v1", "ormavel.app-prefs.v1", "ormavel.keybindings.v3", "ormavel.language.v1"].map((k) => localStorage.getItem(k)));
    const choose = async (name: string, text: string) => {
      if ((await settingsOpen(page)) === 0) await page.locator(".titlebar-settings").click();
      await page.locator(".settings-config-chooser").setInputFiles({ name, mimeType: "application/json", buffer: Buffer.from(text) });
      await expect.poll(() => page.locator(".confirm-dialog .confirm-title").innerText()).toBe("Import settings?");
    };
    // Gone when the page loads again.
    await page.evaluate(() => Object.assign(window, { notReloaded: true }));
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="keys"]').click();
    const before = await snapshot();

    // Enter answers Add.
    await choose("broken.json", "{ not json");
    await screenshot(page, "settings-import-question.png");
    await page.keyboard.press("Enter");
    await expect.poll(() => bus!.notices).toMatch(/"Import failed"\s+string "Could not read it as JSON"/);
    expect(await page.locator(".confirm-dialog").count()).toBe(0);
    // No notification server answers on this bus, so the page shows the message itself, over the settings.
    const card = page.locator(".in-page-toasts .toast-card");
    await expect.poll(() => card.innerText()).toMatch(/Import failed\s+Could not read it as JSON/);
    const onTop = await card.evaluate((el) => {
      const box = el.getBoundingClientRect();
      return el.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
    });
    expect(onTop).toBe(true);
    await screenshot(page, "settings-import-failed-in-page.png");

    // Escape cancels: nothing is asked of the core.
    const good = JSON.stringify({
      app: "ormavel",
      kind: "settings-export",
      version: 1,
      data: { "ormavel.language.v1": "en", "ormavel.e2e-imported": "yes" },
    });
    await choose("good.json", good);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(0);

    expect(await snapshot()).toEqual(before);

    // Replace of a good file: the promised backup is written, then the file replaces the settings
    // and the page loads again with them; the next backup holds them.
    await choose("good.json", good);
    await page.locator(".confirm-dialog button", { hasText: "Replace" }).click();
    await expect.poll(() => page.evaluate(() => "notReloaded" in window)).toBe(false);
    expect(await page.evaluate(() => localStorage.getItem("ormavel.e2e-imported"))).toBe("yes");
    await expect.poll(latestBackup).toMatchObject({ data: { "ormavel.e2e-imported": "yes" } });
    expect(bus.notices.match(/member=Notify/g)).toHaveLength(1);

    // A profile change is backed up within a few seconds, and again only thirty stay.
    if ((await settingsOpen(page)) === 0) await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="profile"]').click();
    await page.locator('input[aria-label="Name"]').fill("Backed up");
    await expect
      .poll(async () => JSON.parse((await latestBackup())?.data?.["ormavel.profiles.v1"] ?? "{}").profiles?.[0]?.name)
      .toBe("Backed up");
    // The oldest goes after the new one is written.
    await expect.poll(timestamped).toHaveLength(30);
  });

  it("Export writes the settings into the Downloads folder that user-dirs.dirs names, made when missing, then a numbered copy", async () => {
    bus = new NoticeBus();
    const folders = await harness.folders();
    const downloads = path.join(folders.env.HOME, "Saved Downloads");
    await writeFile(path.join(folders.env.XDG_CONFIG_HOME, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Saved Downloads"\n');
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh", DBUS_SESSION_BUS_ADDRESS: bus.address } });
    const page = await englishPage(app);
    await page.locator(".titlebar-settings").click();
    const now = new Date();
    const day = `${now.getFullYear()}${String(now.getMonth() + 1).padStart(2, "0")}${String(now.getDate()).padStart(2, "0")}`;
    const exported = [`ormavel-settings-${day}.json`, `ormavel-settings-${day} (2).json`];
    // Hidden names are the export's temporary files.
    const shown = async () => (await readdir(downloads)).filter((name) => !name.startsWith(".")).sort();
    for (let n = 1; n <= exported.length; n++) {
      await page.locator(".settings-footer button", { hasText: "Export" }).click();
      await expect.poll(shown).toHaveLength(n);
    }
    expect(await shown()).toEqual([...exported].sort());
    const document = JSON.parse(await readFile(path.join(downloads, exported[0]), "utf8"));
    expect(document).toMatchObject({ app: "ormavel", kind: "settings-export", version: 1, data: { "ormavel.language.v1": "en" } });
    // No file manager runs here to show the file, which is no reason to say the export failed.
    expect(bus.notices).not.toMatch(/Cannot export/);
  });
});
