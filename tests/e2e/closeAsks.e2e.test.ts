// Closing a pane or a tab whose terminal runs a program asks first, naming it, with bash as with
// zsh, and so does moving it to another profile's folder: the question comes from the terminal's
// foreground process, not from the shell's reports.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { stopDaemon, useHarness } from "./harness";
import { addProfileStartingIn, focusedPaneId, keepTerminalsRunning, paneIds, programRunning as running, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();
const WAIT = { timeout: 60_000 };
/** A browser tab's key for closing a pane; the browser keeps Ctrl+Shift+W. */
const CLOSE_KEY = "Control+Alt+Shift+W";
const PANE_TITLE = /^(Close the pane\?|ペインを閉じますか？)$/;
const TAB_TITLE = /^(Close the tab “.*”\?|タブ「.*」を閉じますか？)$/;
const MOVE_TITLE = /^(Close the session and move\?|セッションを閉じて移動しますか？)$/;

const question = (page: Page) =>
  page.evaluate(() => {
    const dialog = document.querySelector(".confirm-dialog");
    return dialog ? { title: dialog.querySelector(".confirm-title")!.textContent!, message: dialog.querySelector(".confirm-message")!.textContent! } : null;
  });
const tabCount = (page: Page) => page.locator('.tab-strip [role="tab"]').count();

/** Starts the program in the focused pane and waits until it runs. */
async function startProgram(page: Page, argv: string[]): Promise<string> {
  const pane = await typeInFocused(page, argv.join(" "));
  await expect.poll(() => running(argv), WAIT).toBe(true);
  return pane;
}

/** Escape keeps the pane, its program and the keyboard in the terminal. */
async function cancelKeeps(page: Page, title: RegExp, argv: string[], pane: string): Promise<void> {
  await expect.poll(async () => (await question(page))?.title, WAIT).toMatch(title);
  await page.keyboard.press("Escape");
  await expect.poll(() => question(page), WAIT).toBeNull();
  await expect.poll(() => focusedPaneId(page), WAIT).toBe(pane);
  expect(await running(argv)).toBe(true);
}

const SHELLS = [
  ["bash", "/bin/bash"],
  ["zsh", "/usr/bin/zsh"],
] as const;

describe.each(SHELLS)("closing while a program runs, with %s", (_, shell) => {
  it("asks before the close key ends a one-pane tab's program, naming it; Escape keeps it, Close ends it", async () => {
    const app = await harness.start({ env: { SHELL: shell } });
    const page = await harness.open(app);
    const argv = ["sleep", "1001"];
    const pane = await startProgram(page, argv);

    await page.keyboard.press(CLOSE_KEY);
    await cancelKeeps(page, PANE_TITLE, argv, pane);
    expect(await paneIds(page)).toEqual([pane]);

    await page.keyboard.press(CLOSE_KEY);
    await expect.poll(async () => (await question(page))?.message, WAIT).toMatch(/[「“]sleep[」”]/);
    await page.locator(".confirm-dialog .confirm-ok").click();
    await expect.poll(() => running(argv), WAIT).toBe(false);
    // The last tab's last pane gives way to a fresh one.
    await expect.poll(() => paneIds(page), WAIT).not.toContain(pane);
  });

  it("asks before a split pane's × and a tab's × close a running program; an idle pane closes at once", async () => {
    const app = await harness.start({ env: { SHELL: shell } });
    const page = await harness.open(app);
    const argv = ["sleep", "1002"];
    await typeInFocused(page, "true");
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page), WAIT).toHaveLength(2);
    const pane = await startProgram(page, argv);
    const header = (id: string) => page.locator(`.pane-wrap[data-pane-id="${id}"] .pane-header-close`);

    await header(pane).click();
    await cancelKeeps(page, PANE_TITLE, argv, pane);
    await page.locator(".tab-close").click();
    await expect.poll(async () => (await question(page))?.message, WAIT).toMatch(/(Running|実行中): sleep$/);
    await cancelKeeps(page, TAB_TITLE, argv, pane);
    expect(await paneIds(page)).toHaveLength(2);

    const idle = (await paneIds(page)).find((id) => id !== pane)!;
    await header(idle).click();
    await expect.poll(() => paneIds(page), WAIT).toEqual([pane]);
    expect(await question(page)).toBeNull();

    await page.keyboard.press("Control+Alt+Shift+T");
    await expect.poll(() => tabCount(page), WAIT).toBe(2);
    await page.locator(".tab-close").first().click();
    await expect.poll(async () => (await question(page))?.title, WAIT).toMatch(TAB_TITLE);
    await page.keyboard.press("Enter");
    await expect.poll(() => running(argv), WAIT).toBe(false);
    await expect.poll(() => tabCount(page), WAIT).toBe(1);
  });
});

describe.each(SHELLS)("moving a pane to another profile while a program runs, with %s", (_, shell) => {
  it("asks before the move ends the program; Escape keeps it, Close and move starts the pane afresh in the profile's folder", async () => {
    const app = await harness.start({ env: { SHELL: shell } });
    const page = await harness.open(app);
    const elsewhere = path.join(app.folders.env.HOME, "elsewhere");
    await mkdir(elsewhere);
    await addProfileStartingIn(page, "Elsewhere", elsewhere);
    const argv = ["sleep", "1006"];
    const pane = await startProgram(page, argv);
    const profileShown = () => page.locator(".titlebar button.profile-picker .profile-picker-name").innerText();
    const chooseElsewhere = async () => {
      await page.locator(".titlebar .profile-picker").click();
      await page.locator(".profile-picker-option", { hasText: "Elsewhere" }).click();
    };

    await chooseElsewhere();
    await expect.poll(async () => (await question(page))?.message, WAIT).toContain(elsewhere);
    await cancelKeeps(page, MOVE_TITLE, argv, pane);
    await expect.poll(profileShown, WAIT).not.toBe("Elsewhere");

    await chooseElsewhere();
    await expect.poll(async () => (await question(page))?.title, WAIT).toMatch(MOVE_TITLE);
    await page.locator(".confirm-dialog .confirm-ok").click();
    await expect.poll(() => running(argv), WAIT).toBe(false);
    await expect.poll(profileShown, WAIT).toBe("Elsewhere");
    const moved = await typeInFocused(page, "pwd");
    await waitForScreen(page, moved, new RegExp(`^${elsewhere}$`, "m"));
  });
});

describe("quitting while kept terminals run a program", () => {
  it("says the programs keep running, and they do", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page), WAIT).toHaveLength(1);
    await keepTerminalsRunning(page);
    const argv = ["sleep", "1003"];
    await startProgram(page, argv);

    process.kill(app.child.pid!, "SIGTERM");
    await expect.poll(async () => (await question(page))?.message, WAIT).toMatch(
      /^1 (terminal\(s\) still have work running\. They keep running after Ormavel quits\.|個のターミナルでまだ処理が動いています。終了しても、それらは動き続けます。)\n/,
    );
    await page.locator(".confirm-dialog .confirm-ok").click();
    expect(await app.waitForExit()).toBe(0);
    expect(await running(argv)).toBe(true);
    await stopDaemon(app.folders);
    await expect.poll(() => running(argv), WAIT).toBe(false);
  });
});
