import { appendFile, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { BASH, shellEnv, ZSH } from "./shells";
import { activeTab, paneIds, screenshot, typeInFocused } from "./workspacePage";

const harness = useHarness();

const lines = (file: string) => readFile(file, "utf8").then((text) => text.split("\n").filter(Boolean), () => [] as string[]);

/** The app's page at 1000 x 640 with a second tab; in it, `second` is typed before the first tab is shown again and saved so. */
async function twoTabs(page: Page, second?: string): Promise<Locator> {
  await page.setViewportSize({ width: 1000, height: 640 });
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  const tabs = page.locator('.tab-strip [role="tab"]');
  await page.keyboard.press("Control+Alt+Shift+T");
  await expect.poll(() => tabs.count()).toBe(2);
  if (second) await typeInFocused(page, second);
  await tabs.first().click();
  await expect.poll(() => activeTab(page)).toBe(0);
  const savedTabs = () =>
    page.evaluate(() => (JSON.parse(localStorage.getItem("ormavel.session.v1") ?? "[]") as { active?: boolean }[]).map((tab) => tab.active === true));
  await expect.poll(savedTabs).toEqual([true, false]);
  return tabs;
}

describe.each([BASH, ZSH])("a hidden tab, in $name", (shell) => {
  it("after a restart starts its shell at the size the pane is shown at, as the shown tab's shell does", async () => {
    const folders = await harness.folders();
    const home = folders.env.HOME;
    const env = await shellEnv(folders, shell);
    // Each shell started while ~/record exists writes the size it started at, before any resize.
    await appendFile(path.join(home, shell.userFile!.name), '[ -e ~/record ] && stty size >> ~/started\n');
    const app = await harness.start({ folders, env });
    const page = await harness.open(app);
    const tabs = await twoTabs(page);

    expect(await app.stop()).toBe(0);
    await writeFile(path.join(home, "record"), "");
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    await expect.poll(() => tabs.count()).toBe(2);
    await expect.poll(() => activeTab(page)).toBe(0);
    const started = path.join(home, "started");
    await expect.poll(() => lines(started)).toHaveLength(2);
    await typeInFocused(page, "stty size > ~/shown");
    await expect.poll(() => lines(path.join(home, "shown"))).toHaveLength(1);
    const [shown] = await lines(path.join(home, "shown"));
    expect(shown).not.toBe("24 80");
    expect(await lines(started)).toEqual([shown, shown]);

    await tabs.nth(1).click();
    await expect.poll(() => activeTab(page)).toBe(1);
    await screenshot(page, `hidden-tab-shown-${shell.name}.png`);
  });

  it("after a reload takes its program back without resizing it, and follows the window's size", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
    const page = await harness.open(app);
    // The program of the tab that is hidden next writes the size of the first resize it is told of.
    const tabs = await twoTabs(page, `sh -c 'trap "stty size > ~/resized; trap - WINCH" WINCH; while :; do sleep 0.1; done'`);

    await page.reload();
    await expect.poll(() => tabs.count()).toBe(2);
    await expect.poll(() => activeTab(page)).toBe(0);
    await page.setViewportSize({ width: 800, height: 500 });
    await typeInFocused(page, "stty size > ~/shown");
    await expect.poll(() => lines(path.join(folders.env.HOME, "shown"))).toHaveLength(1);
    const [shown] = await lines(path.join(folders.env.HOME, "shown"));
    // Taken back at the size it had, the program's first resize is the window's.
    await expect.poll(() => lines(path.join(folders.env.HOME, "resized"))).toEqual([shown]);
  });
});
