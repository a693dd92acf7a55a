import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { activeTab, focusedPaneId, paneIds, screenshot, typeInFocused } from "./workspacePage";

const harness = useHarness();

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
    await expect.poll(() => paneIds(page), { timeout: 15_000 }).toHaveLength(1);
    const [pane] = await paneIds(page);

    // The shell signals after its tab has been left for a new one.
    await typeInFocused(page, String.raw`sleep 2; printf '\e]777;notify;Build;done\a'`);
    await page.keyboard.press("Control+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);

    const firstTab = page.locator('.tab-strip [role="tab"]').first();
    await expect.poll(() => firstTab.locator(".tab-dot-finished").count(), { timeout: 15_000 }).toBe(1);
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
