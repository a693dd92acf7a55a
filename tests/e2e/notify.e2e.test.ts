import { readFile } from "node:fs/promises";
import path from "node:path";
import { inflateSync } from "node:zlib";
import { afterEach, describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { NoticeBus } from "./noticeBus";
import { activeTab, focusedPaneId, paneIds, screenshot, typeInFocused } from "./workspacePage";

const harness = useHarness();

/** Width, height and whether any pixel is not fully transparent, of an 8-bit RGBA PNG. */
function pngPicture(bytes: Buffer): { width: number; height: number; drawn: boolean } {
  expect(bytes.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  const chunks: Record<string, Buffer[]> = {};
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("ascii", at + 4, at + 8);
    (chunks[type] ??= []).push(bytes.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const header = chunks.IHDR[0];
  const [width, height] = [header.readUInt32BE(0), header.readUInt32BE(4)];
  expect([header[8], header[9]]).toEqual([8, 6]);
  // Filtered rows: a filter byte and width x 4 bytes. Rows of nothing are zeros whatever the filter.
  const rows = inflateSync(Buffer.concat(chunks.IDAT));
  const stride = 1 + width * 4;
  const drawn = rows.some((byte, i) => i % stride !== 0 && byte !== 0);
  return { width, height, drawn };
}

describe("pane notices", () => {
  it("a hidden tab's program that says it is done marks its tab finished and shows a card in the corner, whose click brings the pane back", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const context = await (await harness.browser()).newContext({ locale: "en-US" });
    await context.addInitScript(() => {
      localStorage.setItem("ormavel.language.v1", "en");
      localStorage.setItem("ormavel.notify.v1", JSON.stringify({ placement: "top-right" }));
    });
    const page = await context.newPage();
    await page.goto(app.pageUrl());
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const [pane] = await paneIds(page);

    // The shell signals after its tab has been left for a new one.
    await typeInFocused(page, String.raw`sleep 2; printf '\e]777;notify;Build;done\a'`);
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);

    const firstTab = page.locator('.tab-strip [role="tab"]').first();
    await expect.poll(() => firstTab.locator(".tab-dot-finished").count()).toBe(1);
    const card = page.locator(".in-page-toasts .toast-card");
    await expect.poll(() => card.count()).toBe(1);
    await expect.poll(() => card.innerText()).toMatch(/Finished/);
    await screenshot(page, "notify-finished.png");

    await card.locator(".toast-main").click();
    await expect.poll(() => activeTab(page)).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(pane);
    // Looked at: the mark is read.
    await expect.poll(() => firstTab.locator(".tab-dot").count()).toBe(0);
  });
});

describe("desktop notices", () => {
  let bus: NoticeBus | undefined;
  afterEach(() => bus?.stop());

  it("a hidden pane's notice reaches the notification server with its profile's emoji drawn into a stored PNG", async () => {
    bus = new NoticeBus({ server: true });
    await expect.poll(() => bus!.serving()).toBe(true);
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: { SHELL: "/bin/bash", DBUS_SESSION_BUS_ADDRESS: bus.address } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);

    // The profile's tab icon becomes a crab.
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="profile"]').click();
    await page.locator('.settings-icon-choices[aria-label="emoji"] button', { hasText: "🦀" }).click();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".settings-layer").count()).toBe(0);

    await typeInFocused(page, String.raw`sleep 2; printf '\e]777;notify;Build;done\a'`);
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);

    const imagePath = /string "image-path"\s+variant\s+string "([^"]+)"/;
    await expect.poll(() => bus!.notices).toMatch(imagePath);
    const stored = imagePath.exec(bus.notices)![1];
    expect(path.dirname(stored)).toBe(path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "notify-icons"));
    expect(stored).toMatch(/\.png$/);
    expect(pngPicture(await readFile(stored))).toEqual({ width: 128, height: 128, drawn: true });
    // The server shows the notice and read its picture.
    await expect.poll(() => bus!.displayed()).toBe(1);
    expect(bus.serverLog).not.toContain(stored);
  });

  it("a program's notice of a million characters reaches the notification server cut short", async () => {
    bus = new NoticeBus({ server: true });
    await expect.poll(() => bus!.serving()).toBe(true);
    const app = await harness.start({ env: { SHELL: "/bin/bash", DBUS_SESSION_BUS_ADDRESS: bus.address } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);

    await typeInFocused(page, String.raw`sleep 2; printf '\e]777;notify;Build;'; head -c 1000000 /dev/zero | tr '\0' x; printf '\a'`);
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);

    await expect.poll(() => bus!.displayed()).toBe(1);
    // The longest text the monitor saw in the call is the body: a thousand of the x's, then "…".
    // The monitor's output may reach us after the server has shown the notice.
    const longestText = () =>
      [...bus!.notices.matchAll(/string "([^"]*)"/g)].map((match) => match[1]).reduce((longest, text) => (text.length > longest.length ? text : longest), "");
    await expect.poll(longestText).toMatch(/^[^\n]*\nx{1000,1024}…$/);
  });
});
