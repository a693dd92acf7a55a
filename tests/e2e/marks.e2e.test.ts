// zsh and bash with the program's own start-up files: the command marks at their prompts, the
// running state their command reports give a pane, and the folders they report; sh's folder, which
// it does not report, followed all the same.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp } from "./harness";
import { BASH, REPORTING_SHELLS, SH, shellEnv, ZSH, type TestShell } from "./shells";
import { addProfileStartingIn, focusedPaneId, paneIds, screenOf, screenshot, waitForScreen } from "./workspacePage";

const harness = useHarness();
const PROMPT = /^\$\s*$/m;

/** The shell with a plain "$ " prompt. */
async function startShell(shell: TestShell): Promise<{ app: RunningApp; page: Page }> {
  const folders = await harness.folders();
  const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
  const page = await harness.open(app);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: app.origin });
  return { app, page };
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Runs a command at the focused pane's prompt and waits for the next prompt. */
async function run(page: Page, command: string): Promise<string> {
  await expect.poll(() => focusedPaneId(page)).not.toBe("");
  const pane = await focusedPaneId(page);
  await waitForScreen(page, pane, PROMPT);
  await page.keyboard.type(command);
  await waitForScreen(page, pane, new RegExp(`\\$ ${escaped(command)}\\s*$`));
  await page.keyboard.press("Enter");
  await waitForScreen(page, pane, PROMPT);
  return pane;
}

/** The bars shown in a pane, top to bottom: "ok" or "err". */
const bars = (page: Page, pane: string) =>
  page.locator(`.pane-wrap[data-pane-id="${pane}"] .ormavel-mark`).evaluateAll((els) =>
    els
      .map((el) => ({ top: el.getBoundingClientRect().top, kind: el.classList.contains("ormavel-mark-ok") ? "ok" : "err" }))
      .sort((a, b) => a.top - b.top)
      .map((bar) => bar.kind),
  );

const firstRow = (page: Page, pane: string) => page.locator(`.pane-wrap[data-pane-id="${pane}"] .xterm-rows > div`).first().innerText();
const clipboardText = (page: Page) => page.evaluate(() => navigator.clipboard.readText());
const question = (page: Page) => page.locator(".confirm-dialog .confirm-title").innerText();

describe.each(REPORTING_SHELLS)("command marks of $name", (shell) => {
  it("puts a green or red bar at each finished command's prompt, copies its output on a click, and jumps between commands", async () => {
    const { page } = await startShell(shell);
    await run(page, "true");
    await run(page, "false");
    await run(page, "sleep 1; false");
    const pane = await run(page, "echo one; echo two");
    await expect.poll(() => bars(page, pane)).toEqual(["ok", "err", "err", "ok"]);
    await screenshot(page, `marks-bars-${shell.name}.png`);

    const last = page.locator(`.pane-wrap[data-pane-id="${pane}"] .ormavel-mark-clickable`).last();
    expect(await last.getAttribute("title")).toMatch(/^(コマンド出力をコピー（Ctrl\+Alt\+Shift\+C）|Copy command output \(Ctrl\+Alt\+Shift\+C\))$/);
    await last.click();
    await expect.poll(() => clipboardText(page)).toBe("one\ntwo");

    // The copy-output key copies the last command's output too.
    await run(page, "echo three");
    await page.keyboard.press("Control+Alt+Shift+C");
    await expect.poll(() => clipboardText(page)).toBe("three");

    // With the first prompts scrolled out of sight, the keys bring each to the top.
    await run(page, "seq 1 80");
    expect(await firstRow(page, pane)).not.toMatch(/^\$ /);
    await page.keyboard.press("Alt+Shift+ArrowUp");
    await expect.poll(() => firstRow(page, pane)).toBe("$ seq 1 80");
    await page.keyboard.press("Alt+Shift+ArrowUp");
    await expect.poll(() => firstRow(page, pane)).toBe("$ echo three");
    await page.keyboard.press("Alt+Shift+ArrowDown");
    await expect.poll(() => firstRow(page, pane)).toBe("$ seq 1 80");
  });

  it("marks a pane running from a command's start to its end: closing its tab and a move to another folder ask", async () => {
    const { app, page } = await startShell(shell);
    const elsewhere = path.join(app.folders.env.HOME, "elsewhere");
    await mkdir(elsewhere);
    await addProfileStartingIn(page, "Elsewhere", elsewhere);
    await page.locator(".tab-new").click();
    await expect.poll(() => page.locator(".tab").count()).toBe(2);
    await run(page, "true");

    await page.keyboard.type("sleep 30");
    await page.keyboard.press("Enter");
    const tab = page.locator(".tab").last();
    await expect.poll(() => tab.locator(".tab-dot-running").count()).toBe(1);
    await tab.locator(".tab-close").click();
    await expect.poll(() => question(page)).toMatch(/^(タブ「.*」を閉じますか？|Close the tab “.*”\?)$/);
    await page.locator(".confirm-dialog .confirm-cancel").click();
    expect(await page.locator(".tab").count()).toBe(2);

    await page.locator(".titlebar .profile-picker").click();
    await page.locator(".profile-picker-option", { hasText: "Elsewhere" }).click();
    await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(1);
    await screenshot(page, `marks-running-profile-move-${shell.name}.png`);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(0);

    // The dialog gives the focus back to the terminal; once the command ends the pane is idle again
    // and the tab closes at once.
    await expect.poll(() => focusedPaneId(page)).not.toBe("");
    const pane = await focusedPaneId(page);
    await page.keyboard.press("Control+C");
    await waitForScreen(page, pane, PROMPT);
    await tab.locator(".tab-close").click();
    await expect.poll(() => page.locator(".tab").count()).toBe(1);
  });
});

const tabLabels = (page: Page) => page.locator(".tab .tab-label").allInnerTexts();
const headerTitles = (page: Page) => page.locator(".pane-header-title").allInnerTexts();

/** Waits until `pwd` in the focused pane prints the folder. */
async function expectPwd(page: Page, folder: string): Promise<void> {
  const pane = await run(page, "pwd");
  await expect.poll(async () => (await screenOf(page, pane)).split("\n")).toContain(folder);
}

describe.each([
  { shell: ZSH, header: "proj dir" },
  { shell: BASH, header: "proj dir" },
  // sh sets no title: its pane is named after the shell.
  { shell: SH, header: "sh" },
])("the folder of $shell.name", ({ shell, header }) => {
  it("names the tab and the pane's header after it", async () => {
    const { app, page } = await startShell(shell);
    const folder = path.join(app.folders.env.HOME, "proj dir");
    await mkdir(folder);
    await run(page, "cd 'proj dir'");
    await expect.poll(() => tabLabels(page)).toEqual(["proj dir"]);

    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    await expect.poll(async () => (await headerTitles(page))[0]).toBe(header);
    await screenshot(page, `folder-split-${shell.name}.png`);
  });

  it("reopens each tab in the folder its shell was in, whatever the folder's name, after a restart", async () => {
    const { app, page } = await startShell(shell);
    const names = ["a%41 b", "dir with space", "日本語", "back\\slash"];
    for (const name of names) await mkdir(path.join(app.folders.env.HOME, name));

    for (const [index, name] of names.entries()) {
      if (index > 0) await page.keyboard.press("Control+Alt+Shift+T");
      await expect.poll(() => page.locator(".tab").count()).toBe(index + 1);
      await run(page, `cd '${name}'`);
    }
    await expect
      .poll(async () => {
        const saved: { cwds: Record<string, string> }[] = await page.evaluate(() => JSON.parse(localStorage.getItem("ormavel.session.v1") ?? "[]"));
        return saved.flatMap((tab) => Object.values(tab.cwds));
      })
      .toEqual(names.map((name) => path.join(app.folders.env.HOME, name)));

    await page.keyboard.press("Control+Alt+Shift+R");
    await expect.poll(() => page.locator(".confirm-dialog").count()).toBe(1);
    await page.evaluate(() => ((window as { beforeRestart?: boolean }).beforeRestart = true));
    await page.keyboard.press("Enter");
    await app.afterRestart();
    await expect
      .poll(() => page.evaluate(() => !(window as { beforeRestart?: boolean }).beforeRestart && window.__ORMAVEL_BRIDGE__ !== undefined).catch(() => false))
      .toBe(true);
    await expect.poll(() => page.locator(".tab").count()).toBe(names.length);

    for (const [index, name] of names.entries()) {
      await page.locator(".tab").nth(index).click();
      await page.locator(".pane-slot:visible .xterm-screen").click();
      await expectPwd(page, path.join(app.folders.env.HOME, name));
    }
  });
});
