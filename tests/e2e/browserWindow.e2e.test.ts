// A real browser window under Xvfb with real key presses: the browser keeps its own window and tab
// keys (Ctrl+W, Ctrl+Shift+W...) and never shows them to the page, so pages driven through
// DevTools cannot tell whether the workspace's keys reach it, or whether closing the tab asks.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { promisify } from "node:util";
import { chromium, type Browser, type Dialog, type Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { CHROMIUM_ARGS, seedOnboardingSeen, useHarness, type RunningApp } from "./harness";
import { focusedPaneId, paneIds, screenshot, typeInFocused } from "./workspacePage";

const harness = useHarness();
const WAIT = { timeout: 60_000 };
const run = promisify(execFile);

let xvfb: ChildProcess | undefined;
let browser: Browser | undefined;
afterEach(async () => {
  await browser?.close().catch(() => {});
  xvfb?.kill();
  [browser, xvfb] = [undefined, undefined];
});

/** A fresh X display; Xvfb names the free one it took. */
async function startDisplay(): Promise<string> {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1400x900x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  xvfb = server;
  const number = await new Promise<string>((resolve, reject) => {
    let text = "";
    server.stdio[3]!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    server.once("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return `:${number}`;
}

/** The app's page in a headed Chromium window on the display, and that window's X id. */
async function openWindow(app: RunningApp, display: string): Promise<{ page: Page; xdotool(...args: string[]): Promise<string> }> {
  const env = { ...process.env, DISPLAY: display };
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: false,
    // Without WebGL the panes draw as DOM rows, which the test reads.
    args: [...CHROMIUM_ARGS.filter((arg) => !arg.startsWith("--headless")), "--disable-3d-apis"],
    env,
  });
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  await context.addInitScript(seedOnboardingSeen);
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  const xdotool = async (...args: string[]) => (await run("xdotool", args, { env })).stdout.trim();
  const window = (await xdotool("search", "--sync", "--onlyvisible", "--class", "chromium")).split("\n")[0];
  await xdotool("windowfocus", "--sync", window);
  return { page, xdotool };
}

const question = (page: Page) => page.evaluate(() => document.querySelector(".confirm-dialog .confirm-title")?.textContent ?? null);
const busy = (page: Page) => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"));

describe.each([
  ["bash", "/bin/bash"],
  ["zsh", "/usr/bin/zsh"],
])("a browser window with %s", (_, shell) => {
  it("takes the close key, which asks while a program runs; closing the tab asks the browser to confirm", async () => {
    const display = await startDisplay();
    const app = await harness.start({ env: { SHELL: shell } });
    const { page, xdotool } = await openWindow(app, display);
    const pane = await typeInFocused(page, "sleep 1004");
    // The workspace has seen the program run.
    await expect.poll(() => page.locator(".workspace").getAttribute("data-running"), WAIT).toBe("true");

    // The Keys tab shows the browser's keys.
    await xdotool("key", "ctrl+shift+comma");
    await page.locator('.settings-tab[data-tab="keys"]').click();
    await expect
      .poll(() => page.locator('.settings-key-row[data-action="close_pane"] .settings-key').innerText(), WAIT)
      .toBe("Ctrl+Alt+Shift+W");
    await xdotool("key", "Escape");
    await expect.poll(() => focusedPaneId(page), WAIT).toBe(pane);

    await xdotool("key", "ctrl+alt+shift+w");
    await expect.poll(() => question(page), WAIT).toMatch(/^(Close the pane\?|ペインを閉じますか？)$/);
    await screenshot(page, "browser-window-close-pane.png");
    await xdotool("key", "Escape");
    await expect.poll(() => question(page), WAIT).toBeNull();
    await expect.poll(() => focusedPaneId(page), WAIT).toBe(pane);

    // The browser's own Ctrl+W: the page asks it to confirm; staying keeps the page and its program.
    const asked: string[] = [];
    const stay = new Promise<void>((resolve) =>
      page.once("dialog", (dialog: Dialog) => {
        asked.push(dialog.type());
        void dialog.dismiss().then(resolve);
      }),
    );
    const closed = page.waitForEvent("close", { timeout: 0 }).then(() => void asked.push("closed"));
    await xdotool("key", "ctrl+w");
    await Promise.race([stay, closed]);
    expect(asked).toEqual(["beforeunload"]);
    expect(page.isClosed()).toBe(false);
    expect(await paneIds(page)).toEqual([pane]);
    expect(await busy(page)).toHaveLength(1);
  });
});
