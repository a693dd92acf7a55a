import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("stored settings and the settings dialog", () => {
  it("draws a working workspace from stored records whose fields have the wrong types", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    // Written from another address of the same origin, so the workspace's own last writes come first.
    await page.goto(`${app.origin}/no-page`);
    await page.evaluate(() => {
      const settings = { icon: 5, cwd: 3, fontSize: "x", fontFamily: null, lineHeight: 0, themeName: 7, opacity: "1" };
      localStorage.setItem("ormavel.profiles.v1", JSON.stringify({ profiles: [{ id: "p", name: 4, settings }], activeId: 9 }));
      localStorage.setItem(
        "ormavel.app-prefs.v1",
        JSON.stringify({ fontSize: [], tabTitleFormat: 2, tabTitleTemplate: null, settingsTab: 5, focusFollowsMouse: "no" }),
      );
      const split = { type: "split", dir: "row", ratio: "x", a: { type: "leaf", id: 1 }, b: { type: "leaf", id: 2 } };
      localStorage.setItem("ormavel.session.v1", JSON.stringify([{ title: 1, root: split, activePane: "2", profiles: 3 }]));
      localStorage.setItem("ormavel.keybindings.v3", JSON.stringify({ new_tab: 1 }));
      localStorage.setItem("ormavel.language.v1", "7");
    });
    await page.goto(app.pageUrl());

    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const widths = await page.locator(".pane-slot:visible").evaluateAll((els) => els.map((el) => el.getBoundingClientRect().width));
    expect(Math.abs(widths[0] - widths[1])).toBeLessThan(4); // the ratio "x" splits in half
    const id = await typeInFocused(page, "echo works-$((6 * 7))");
    await waitForScreen(page, id, /^works-42$/m);
    await page.locator(".titlebar-settings").click();
    await expect.poll(() => page.locator(".settings-body").getAttribute("data-open-tab")).toBe("general");
    await screenshot(page, "settings-wrong-typed-storage.png");
  });

  it("switches the page's texts to English from the General tab, and lists the keys on the Keys tab", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.evaluate(() => localStorage.setItem("ormavel.language.v1", "ja"));
    await page.reload();
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await expect.poll(() => page.locator(".tab-new").getAttribute("title")).toMatch(/^新規タブ/);

    await page.locator(".titlebar-settings").click();
    await expect.poll(() => page.locator(".settings-title").innerText()).toMatch(/^Ormavel 設定/);
    await page.locator('.settings-tab[data-tab="general"]').click();
    await screenshot(page, "settings-general-ja.png");
    await page.locator(".settings-body select").last().selectOption("en");

    await expect.poll(() => page.locator(".settings-title").innerText()).toMatch(/^Ormavel Settings/);
    await expect.poll(() => page.locator(".tab-new").getAttribute("title")).toMatch(/^New tab/);
    expect(await page.locator(".settings-tab").allInnerTexts()).toEqual(["General", "Notifications", "Profiles", "Appearance", "Text", "Keys", "AI", "Logs"]);
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("en");
    await screenshot(page, "settings-general.png");

    // The header moves the panel by the pointer's movement.
    const before = (await page.locator(".settings-panel").boundingBox())!;
    const header = (await page.locator(".settings-title").boundingBox())!;
    await page.mouse.move(header.x + 20, header.y + 5);
    await page.mouse.down();
    await page.mouse.move(header.x - 40, header.y + 65, { steps: 4 });
    await page.mouse.up();
    const after = (await page.locator(".settings-panel").boundingBox())!;
    expect([Math.round(after.x - before.x), Math.round(after.y - before.y)]).toEqual([-60, 60]);

    await page.locator('.settings-tab[data-tab="keys"]').click();
    await expect.poll(() => page.locator(".settings-key-row").count()).toBe(39);
    await page.locator('.settings-key-row[data-action="find"] button', { hasText: "Change" }).click();
    await expect.poll(() => page.locator('.settings-key-row[data-action="find"] .settings-key').innerText()).toBe("Press a key…");
    await page.keyboard.press("Control+Alt+J");
    await expect.poll(() => page.locator('.settings-key-row[data-action="find"] .settings-key').innerText()).toBe("Ctrl+Alt+J");
    await screenshot(page, "settings-keys.png");

    // Escape closes the dialog even with the search field focused, and the terminal gets the keyboard back.
    await page.locator(".settings-search").focus();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".settings-layer").count()).toBe(0);
    const id = await typeInFocused(page, "echo back-$((40 + 2))");
    await waitForScreen(page, id, /^back-42$/m);
  });

  it("writes only the user's own home folder as ~ in a tab named by its full path", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/zsh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await page.locator(".titlebar-settings").click();
    await page.locator('.settings-tab[data-tab="general"]').click();
    await page.locator('.settings-body select:has(option[value="full"])').selectOption("full");
    await page.keyboard.press("Escape");

    // The stand-in home lies under the temporary folder, where no /home/<name> rule could find it.
    const id = await typeInFocused(page, "mkdir -p ~/proj && cd ~/proj && echo in-proj");
    await waitForScreen(page, id, /^in-proj$/m);
    await expect.poll(() => page.locator(".tab .tab-label").innerText()).toBe("~/proj");
    await typeInFocused(page, "cd /tmp");
    await expect.poll(() => page.locator(".tab .tab-label").innerText()).toBe("/tmp");
  });
});
