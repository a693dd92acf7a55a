import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { REPORTING_SHELLS, shellEnv } from "./shells";
import {
  focusedPaneId,
  paneIds,
  screenOf,
  screenshot,
  typeInFocused,
  waitForScreen,
} from "./workspacePage";

const harness = useHarness();

const clipboardText = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

/** Double-clicks the word a pane printed on a line of its own. */
async function selectWord(page: Page, paneId: string, word: string): Promise<void> {
  const row = page.locator(`.pane-wrap[data-pane-id="${paneId}"] .xterm-rows > div`, { hasText: new RegExp(`^${word}$`) });
  const box = (await row.last().boundingBox())!;
  await page.mouse.dblclick(box.x + 4, box.y + box.height / 2);
}

async function focusPane(page: Page, paneId: string): Promise<void> {
  await page.locator(`.pane-wrap[data-pane-id="${paneId}"] .xterm-screen`).click();
  await expect.poll(() => focusedPaneId(page)).toBe(paneId);
}

describe("copy and paste", () => {
  it("copies a terminal's selection and pastes it at another pane's prompt, and into a field of the page", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.pageUrl("main")).origin });
    await page.setViewportSize({ width: 1100, height: 640 });
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const [left, right] = await paneIds(page);

    await focusPane(page, left);
    await typeInFocused(page, "echo copied-$((6*7)); echo later-$((7*7))");
    await waitForScreen(page, left, /^later-49$/m);
    await selectWord(page, left, "copied-42");
    await page.keyboard.press("Control+Shift+C");
    await expect.poll(() => clipboardText(page)).toBe("copied-42");

    // The pasted word arrives at the other pane's prompt and runs there.
    await focusPane(page, right);
    await waitForScreen(page, right, /[$#]\s*$/);
    await page.keyboard.type("echo pasted-");
    await page.keyboard.press("Control+Shift+V");
    await waitForScreen(page, right, /echo pasted-copied-42\s*$/);
    await page.keyboard.press("Enter");
    await waitForScreen(page, right, /^pasted-copied-42$/m);

    // With no selection in the active pane, the selection made last in the window is copied.
    await selectWord(page, left, "later-49");
    await focusPane(page, right);
    await page.keyboard.press("Control+Shift+C");
    await expect.poll(() => clipboardText(page)).toBe("later-49");

    // Select all takes the active pane's whole screen.
    await page.keyboard.press("Control+Shift+A");
    await page.keyboard.press("Control+Shift+C");
    await expect.poll(() => clipboardText(page)).toMatch(/^pasted-copied-42$/m);
    await screenshot(page, "clipboard-select-all.png");

    // A field of the page gets the text as if typed, at its caret.
    await page.evaluate(() => {
      const field = document.createElement("input");
      field.id = "clip-field";
      field.value = "[]";
      document.body.append(field);
      field.focus();
      field.setSelectionRange(1, 1);
    });
    await page.evaluate(() => navigator.clipboard.writeText("in the field"));
    await page.keyboard.press("Control+Shift+V");
    await expect.poll(() => page.locator("#clip-field").inputValue()).toBe("[in the field]");
  });

  it("keeps the browser's menu from a terminal and activates the pane instead", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const [left] = await paneIds(page);
    await page.evaluate(() => {
      window.addEventListener("contextmenu", (event) => document.body.setAttribute("data-menu-kept", String(event.defaultPrevented)));
    });
    await page.locator(`.pane-wrap[data-pane-id="${left}"] .xterm-screen`).click({ button: "right" });
    await expect.poll(() => page.getAttribute("body", "data-menu-kept")).toBe("true");
    await expect.poll(() => focusedPaneId(page)).toBe(left);
  });
});

describe.each(REPORTING_SHELLS)("a paste never runs on its own, with $name", (shell) => {
  it("keeps clipboard text that ends the paste early, or holds line keys, unrun on the prompt", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
    const page = await harness.open(app);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.pageUrl("main")).origin });
    const pane = await typeInFocused(page, "echo ready");
    await waitForScreen(page, pane, /^ready\n\$\s*$/m);

    // The paste's own end marker, a line end and Ctrl+U (kill the line) inside copied text.
    await page.evaluate(() => navigator.clipboard.writeText("echo safe\u001b[201~echo \u0015ran-$((6*7))\n"));
    await page.keyboard.press("Control+Shift+V");
    await waitForScreen(page, pane, /^\$ echo safeecho ran-\$\(\(6\*7\)\)\s*$/m);
    await screenshot(page, `paste-unrun-${shell.name}.png`);

    // Nothing ran: the line is dropped and the next command's answer is the only output.
    await page.keyboard.press("Control+C");
    await typeInFocused(page, "echo next-$((7*7))");
    await waitForScreen(page, pane, /^next-49$/m);
    expect(await screenOf(page, pane)).not.toMatch(/ran-42/);
  });
});
