import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { activeTab, focusedPaneId, paneIds, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("the workspace window", () => {
  it("splits into panes that each run their own shell, follows the window's size and closes a pane", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.setViewportSize({ width: 1200, height: 760 });
    await expect.poll(() => paneIds(page)).toHaveLength(1);

    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    await page.keyboard.press("Control+Alt+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(3);
    const ids = await paneIds(page);
    expect(await focusedPaneId(page)).toBe(ids[2]);

    // A different command in each pane; each output shows only in its own pane.
    const words = ["alpha", "bravo", "charlie"];
    for (const [i, word] of words.entries()) {
      await page.locator(`.pane-wrap[data-pane-id="${ids[i]}"] .xterm-screen`).click();
      await expect.poll(() => focusedPaneId(page)).toBe(ids[i]);
      await typeInFocused(page, `echo ${word}-$((${i} + 40))`);
    }
    for (const [i, word] of words.entries()) {
      const screen = await waitForScreen(page, ids[i], new RegExp(`^${word}-${i + 40}$`, "m"));
      for (const other of words.filter((w) => w !== word)) expect(screen).not.toMatch(new RegExp(`${other}-\\d+$`, "m"));
    }
    await screenshot(page, "workspace-three-panes.png");

    // Focus moves by key: from the bottom right pane up to the top right one, then left.
    await page.keyboard.press("Control+Shift+ArrowUp");
    await expect.poll(() => focusedPaneId(page)).toBe(ids[1]);
    await page.keyboard.press("Control+Shift+ArrowLeft");
    await expect.poll(() => focusedPaneId(page)).toBe(ids[0]);

    // The shell learns the new size when the window changes.
    const sizeOf = async (marker: string) => {
      await typeInFocused(page, `echo ${marker} $(stty size)`);
      const screen = await waitForScreen(page, ids[0], new RegExp(`^${marker} \\d+ \\d+$`, "m"));
      const [, rows, cols] = new RegExp(`^${marker} (\\d+) (\\d+)$`, "m").exec(screen)!;
      return { rows: Number(rows), cols: Number(cols) };
    };
    const before = await sizeOf("size1");
    await page.setViewportSize({ width: 800, height: 500 });
    await expect.poll(() => sizeOf(`size${Date.now()}`)).not.toEqual(before);
    const after = await sizeOf("size2");
    expect(after.cols).toBeLessThan(before.cols);
    expect(after.rows).toBeLessThan(before.rows);

    // Closing the focused pane leaves the other two, and the next pane takes the focus.
    await page.keyboard.press("Control+Alt+Shift+W");
    await expect.poll(() => paneIds(page)).toEqual([ids[1], ids[2]]);
    expect(await focusedPaneId(page)).toBe(ids[1]);
    await screenshot(page, "workspace-after-close.png");
  });

  it("zooms a pane, opens and closes tabs, and keeps each tab's shells across tab switches", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.setViewportSize({ width: 1000, height: 640 });
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const [first] = await paneIds(page);
    await typeInFocused(page, "echo kept-$((1 + 1))");
    await waitForScreen(page, first, /^kept-2$/m);

    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    await page.keyboard.press("Control+Alt+Shift+Enter");
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await expect.poll(() => page.locator(".pane-resizer").count()).toBe(0);
    await page.keyboard.press("Control+Alt+Shift+Enter");
    await expect.poll(() => paneIds(page)).toHaveLength(2);

    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => page.locator(".tab").count()).toBe(2);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await screenshot(page, "workspace-second-tab.png");

    await page.locator(".tab").first().click();
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    expect(await screenOf(page, first)).toMatch(/^kept-2$/m);

    await page.locator(".tab").nth(1).locator(".tab-close").click();
    await expect.poll(() => page.locator(".tab").count()).toBe(1);
  });

  it("types dropped files as quoted paths and sends Shift+Return as ESC CR", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const [id] = await paneIds(page);
    await waitForScreen(page, id, /[$#]\s*$/);

    await page.locator(".terminal-fit").evaluate((host) => {
      const data = new DataTransfer();
      data.items.add(new File(["x"], "a b.txt"));
      data.setData("text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/plain.txt");
      host.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await waitForScreen(page, id, /[$#] '\/tmp\/a b\.txt' \/tmp\/plain\.txt\s*$/m);
    await page.keyboard.press("Control+U");

    await typeInFocused(page, "cat -v");
    await page.keyboard.press("Shift+Enter");
    await waitForScreen(page, id, /^\^\[$/m);
    await page.keyboard.press("Control+C");
  });

  it("shows again after a reload the tab that was shown", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const tabs = page.locator('.tab-strip [role="tab"]');
    for (const count of [2, 3]) {
      await page.keyboard.press("Control+Alt+Shift+T");
      await expect.poll(() => tabs.count()).toBe(count);
    }
    await tabs.nth(1).click();
    await expect.poll(() => activeTab(page)).toBe(1);
    // The window writes its session within a second of a change; the reload reads it.
    const shownInStore = () =>
      page.evaluate(() => (JSON.parse(localStorage.getItem("ormavel.session.v1") ?? "[]") as { active?: boolean }[]).findIndex((tab) => tab.active === true));
    await expect.poll(shownInStore).toBe(1);
    await page.reload();
    await expect.poll(() => tabs.count()).toBe(3);
    await expect.poll(() => activeTab(page)).toBe(1);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
  });

  it("keeps the settings across a reload and applies the stored profile's theme", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const stored = () =>
      page.evaluate(() => ({
        profiles: JSON.parse(localStorage.getItem("ormavel.profiles.v1") ?? "null"),
        prefs: JSON.parse(localStorage.getItem("ormavel.app-prefs.v1") ?? "null"),
        scope: localStorage.getItem("ormavel.font-size-scope.v1"),
      }));
    const first = await stored();
    expect(first.profiles.profiles).toHaveLength(1);
    expect(first.profiles.profiles[0].name).toBe("既定");
    expect(first.prefs.fontSize).toBe(13);
    expect(first.scope).toBe("1");

    // What the settings dialog would store: another theme for the profile.
    await page.evaluate(() => {
      const store = JSON.parse(localStorage.getItem("ormavel.profiles.v1")!);
      store.profiles[0].settings.themeName = "dracula";
      store.profiles[0].settings.icon = "lucide:rocket:#ff6b6b";
      localStorage.setItem("ormavel.profiles.v1", JSON.stringify(store));
    });
    await page.reload();
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const again = await stored();
    expect(again.profiles.profiles[0].id).toBe(first.profiles.profiles[0].id);
    expect(again.profiles.profiles[0].settings.themeName).toBe("dracula");
    expect(again.prefs).toEqual(first.prefs);
    const background = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--bg").trim());
    await expect.poll(background).toBe("rgba(40, 42, 54, 1)");
    expect(await page.locator(".tab .tab-icon-badge svg").count()).toBe(1);
    const id = await typeInFocused(page, "printf '\\033[31mred\\033[0m 日本語の幅 ✓\\n'");
    await waitForScreen(page, id, /^red 日本語の幅 ✓$/m);
    await screenshot(page, "workspace-dracula.png");
  });
});
