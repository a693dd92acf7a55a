import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { activeTab, emit, focusedPaneId, panes, paneIds, screenshot } from "./workspacePage";

const harness = useHarness();

describe("toast cards in a browser page", () => {
  it("show in the page's corner over the workspace; a click shows the pane's tab with the pane focused", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => panes(page).count()).toBe(1);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => panes(page).count()).toBe(2);
    const [left] = await paneIds(page);
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);

    // As the core hands a notice to the page that pushed it when there is no toast window.
    const cards = page.locator(".in-page-toasts .toast-card");
    await emit(page, "toast://push", { source: "main", paneId: Number(left), kind: "ask", title: "Build", placement: "system" });
    await emit(page, "toast://push", {
      source: "main",
      paneId: Number(left),
      kind: "done",
      title: "Build",
      subtitle: "",
      body: "done",
      icon: "lucide:bot",
      sound: null,
      placement: "top-right",
    });
    await expect.poll(() => cards.count()).toBe(1);
    await expect.poll(() => cards.innerText()).toMatch(/Build\s+done/);

    // Top right, below the title bar, within the list's 12 px side padding.
    const box = (await cards.boundingBox())!;
    const viewport = page.viewportSize()!;
    expect(Math.round(viewport.width - (box.x + box.width))).toBe(12);
    expect(box.width).toBe(336);
    expect(box.y).toBeGreaterThanOrEqual(36);
    expect(box.y).toBeLessThan(60);
    await screenshot(page, "toast-in-page.png");

    await cards.locator(".toast-main").click();
    await expect.poll(() => cards.count()).toBe(0);
    await expect.poll(() => activeTab(page)).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(left);

    // The pane already shown and active gets the keyboard back from the clicked card.
    await emit(page, "toast://push", { source: "main", paneId: Number(left), kind: "ask", title: "Again", placement: "bottom-left" });
    await cards.locator(".toast-main").click();
    await expect.poll(() => cards.count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(left);
  });
});
