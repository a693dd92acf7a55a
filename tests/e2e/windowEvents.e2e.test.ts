import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { activeTab, emit, focusedPaneId, panes, paneIds } from "./workspacePage";

const harness = useHarness();

describe("gestures and toast requests from the native side", () => {
  it("swipes switch tabs, the pane gesture and a Control double press zoom, a toast shows its pane", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => panes(page).count()).toBe(1);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => panes(page).count()).toBe(2);
    const [left, right] = await paneIds(page);
    await expect.poll(() => focusedPaneId(page)).toBe(right);

    await emit(page, "gesture://pane", "zoom");
    await expect.poll(() => paneIds(page)).toEqual([right]);
    await emit(page, "gesture://pane", "unzoom");
    await expect.poll(() => panes(page).count()).toBe(2);

    // The pane under the pointer zooms, and becomes the focused one.
    const box = (await page.locator(`.pane-wrap[data-pane-id="${left}"]`).boundingBox())!;
    await emit(page, "gesture://ctrl-double", `${Math.round(box.x + box.width / 2)},${Math.round(box.y + box.height / 2)}`);
    await expect.poll(() => paneIds(page)).toEqual([left]);
    await expect.poll(() => focusedPaneId(page)).toBe(left);
    await emit(page, "gesture://ctrl-double", "2000,2000");
    await emit(page, "gesture://ctrl-double", "not a point");
    await emit(page, "gesture://ctrl-double", `${Math.round(box.x + 20)},${Math.round(box.y + 40)}`);
    await expect.poll(() => panes(page).count()).toBe(2);

    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);
    await emit(page, "gesture://swipe", "prev");
    await expect.poll(() => activeTab(page)).toBe(0);
    await emit(page, "gesture://swipe", "next");
    await expect.poll(() => activeTab(page)).toBe(1);

    // A toast's pane in another tab: that tab shows, with that pane taking the keyboard.
    await emit(page, "toast://open-pane", Number(right));
    await expect.poll(() => activeTab(page)).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(right);
    await emit(page, "toast://open-pane", 9999);
    await emit(page, "toast://open-pane", "x");
    await expect.poll(() => focusedPaneId(page)).toBe(right);
  });

  it("with the swipe switches off, swipes and the pane gesture change nothing", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => panes(page).count()).toBe(1);
    // Turned off in the settings, as a user does.
    await page.keyboard.press("Control+Shift+Comma");
    for (const name of [/Two-finger swipe|2本指スワイプ/, /Three-finger swipe|3本指スワイプ/]) {
      const toggle = page.getByRole("switch", { name });
      await toggle.uncheck({ force: true });
      await expect.poll(() => toggle.isChecked()).toBe(false);
    }
    await page.keyboard.press("Escape");
    await page.keyboard.press("Control+Shift+Backslash");
    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => activeTab(page)).toBe(1);
    await emit(page, "gesture://swipe", "prev");
    await page.keyboard.press("Alt+Digit1");
    await expect.poll(() => activeTab(page)).toBe(0);
    await emit(page, "gesture://pane", "zoom");
    await emit(page, "gesture://swipe", "next");
    await page.waitForTimeout(300);
    expect(await activeTab(page)).toBe(0);
    expect(await panes(page).count()).toBe(2);
  });
});
