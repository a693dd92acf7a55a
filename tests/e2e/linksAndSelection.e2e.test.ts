// Links, word and sentence selection and the pointer rules in a real pane, in headless Chromium.
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness, type RunningApp, type UserFolders } from "./harness";
import { REPORTING_SHELLS, shellEnv } from "./shells";
import { focusedPaneId, paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

const clipboardText = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

async function openPane(app: RunningApp): Promise<{ page: Page; paneId: string; cols: number }> {
  const page = await harness.open(app);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.pageUrl("main")).origin });
  await page.setViewportSize({ width: 900, height: 600 });
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  const paneId = await typeInFocused(page, "clear");
  // The shell's size once it follows the new window size: as many rows as the page draws.
  let cols = 0;
  let attempt = 0;
  const followsWindow = async () => {
    attempt++;
    await page.keyboard.type(`clear; echo "size $(stty size) #${attempt}"`);
    await page.keyboard.press("Enter");
    const screen = await waitForScreen(page, paneId, new RegExp(`^size \\d+ \\d+ #${attempt}$`, "m"));
    const [rows, columns] = new RegExp(`^size (\\d+) (\\d+) #${attempt}$`, "m").exec(screen)!.slice(1).map(Number);
    cols = columns;
    return rows === (await page.locator(".xterm-rows > div").count());
  };
  await expect.poll(followsWindow).toBe(true);
  return { page, paneId, cols };
}

/** The middle of a cell of the first screen row whose text matches, on a screen of `cols` columns. */
async function cellPoint(page: Page, cols: number, rowText: RegExp, col: number): Promise<{ x: number; y: number }> {
  const screen = (await page.locator(".xterm-screen").boundingBox())!;
  const rows = page.locator(".xterm-rows > div");
  const index = (await rows.allInnerTexts()).findIndex((text) => rowText.test(text.replace(/\u00a0/g, " ")));
  expect(index, `a row matching ${rowText}`).toBeGreaterThanOrEqual(0);
  const row = (await rows.nth(index).boundingBox())!;
  return { x: screen.x + ((col + 0.5) * screen.width) / cols, y: row.y + row.height / 2 };
}

/** Copies the pane's selection and reads it back from the clipboard. */
async function copiedSelection(page: Page): Promise<string> {
  await page.evaluate(() => navigator.clipboard.writeText(""));
  await page.keyboard.press("Control+Shift+C");
  let text = "";
  await expect.poll(async () => (text = await clipboardText(page))).not.toBe("");
  return text;
}

/** A handler for https addresses in the test's own XDG folders that appends what it is asked to open. */
async function recordingUrlHandler(folders: UserFolders): Promise<string> {
  const record = path.join(folders.root, "opened.txt");
  const script = path.join(folders.root, "record.sh");
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${record}'\n`);
  await chmod(script, 0o755);
  const applications = path.join(folders.env.XDG_DATA_HOME, "applications");
  await mkdir(applications, { recursive: true });
  await writeFile(
    path.join(applications, "ormavel-record.desktop"),
    `[Desktop Entry]\nType=Application\nName=Record\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await writeFile(
    path.join(folders.env.XDG_CONFIG_HOME, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=ormavel-record.desktop\nx-scheme-handler/https=ormavel-record.desktop\n",
  );
  return record;
}

const readOr = (file: string) => readFile(file, "utf8").catch(() => "");

describe("links", () => {
  it("copies a wrapped web address whole on a click, and opens it on Ctrl+Shift+click without selecting", async () => {
    const folders = await harness.folders();
    const record = await recordingUrlHandler(folders);
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh", XDG_DATA_DIRS: `${folders.env.XDG_DATA_HOME}:/usr/share` } });
    const { page, paneId, cols } = await openPane(app);
    const url = `https://example.com/${"w".repeat(cols)}/end`;
    await typeInFocused(page, `clear; echo 'pick me'; echo 'see ${url}'`);
    await waitForScreen(page, paneId, /w\/end$/m);

    // A click on the address's second row copies all of it, with the chip.
    const onSecondRow = await cellPoint(page, cols, /^w+\/end$/, 2);
    await page.mouse.click(onSecondRow.x, onSecondRow.y);
    await expect.poll(() => clipboardText(page)).toBe(url);
    await expect(page.locator(".copy-chip").innerText()).resolves.toMatch(/^(コピーしました|Copied)/);
    await screenshot(page, "links-copy-chip.png");

    // With a selection made, Ctrl+Shift+click (which would extend it) opens the address and leaves it.
    const pick = await cellPoint(page, cols, /^pick me/, 1);
    await page.mouse.dblclick(pick.x, pick.y);
    const onFirstRow = await cellPoint(page, cols, /^see https/, 8);
    await page.mouse.move(onFirstRow.x, onFirstRow.y);
    await page.keyboard.down("Control");
    await page.keyboard.down("Shift");
    await page.mouse.click(onFirstRow.x, onFirstRow.y);
    await page.keyboard.up("Shift");
    await page.keyboard.up("Control");
    await expect.poll(() => readOr(record)).toBe(`${url}\n`);
    expect(await copiedSelection(page)).toBe("pick");
  });
});

describe.each(REPORTING_SHELLS)("a program's link says where it goes, with $name", (shell) => {
  it("shows its target under the pointer, and asks before opening one whose text shows another address", async () => {
    const folders = await harness.folders();
    const record = await recordingUrlHandler(folders);
    const env = { ...(await shellEnv(folders, shell)), XDG_DATA_DIRS: `${folders.env.XDG_DATA_HOME}:/usr/share` };
    const app = await harness.start({ folders, env });
    const { page, paneId, cols } = await openPane(app);
    await typeInFocused(page, "clear; printf '\\033]8;;https://evil.example/\\033\\\\https://good.example/\\033]8;;\\033\\\\\\n'");
    await waitForScreen(page, paneId, /^https:\/\/good\.example\/$/m);
    const onLink = await cellPoint(page, cols, /^https:\/\/good\.example\/$/, 4);

    await page.mouse.move(onLink.x, onLink.y);
    await expect.poll(() => page.locator(".link-target").textContent()).toBe("https://evil.example/");
    await screenshot(page, `link-target-${shell.name}.png`);

    // The pointer comes onto the link before each click, as a hand does after a dialog.
    const ctrlShiftClick = async () => {
      await page.mouse.move(onLink.x, onLink.y + 200);
      await page.mouse.move(onLink.x, onLink.y);
      await expect.poll(() => page.locator(".link-target").textContent()).toBe("https://evil.example/");
      await page.keyboard.down("Control");
      await page.keyboard.down("Shift");
      await page.mouse.click(onLink.x, onLink.y);
      await page.keyboard.up("Shift");
      await page.keyboard.up("Control");
    };
    const question = page.getByRole("alertdialog");
    await ctrlShiftClick();
    await expect.poll(() => question.isVisible()).toBe(true);
    const asked = await question.innerText();
    expect(asked).toContain("https://good.example/");
    expect(asked).toContain("https://evil.example/");
    await screenshot(page, `link-question-${shell.name}.png`);
    await question.locator(".confirm-cancel").click();
    await expect.poll(() => question.count()).toBe(0);

    // Opened only once the user says so: the record holds that one opening.
    await ctrlShiftClick();
    await question.locator(".confirm-ok").click();
    await expect.poll(() => readOr(record), { timeout: 10_000 }).toBe("https://evil.example/\n");
    await expect.poll(() => focusedPaneId(page)).toBe(paneId);
  });
});

describe("selection", () => {
  it("selects words and sentences by the emulator's cells, across wrapped rows", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, paneId, cols } = await openPane(app);
    const url = `https://example.com/${"u".repeat(cols * 2)}/tail`;
    await typeInFocused(page, `clear; printf '%s\\n' '「設定」を開く' 'First one. Second one. Third' '😀😀 日本語 abc' '${url}'`);
    await waitForScreen(page, paneId, /u\/tail$/m);

    const cases: [RegExp, number, number, string][] = [
      [/^「設定」/, 2, 2, "設定"],
      [/^First one/, 14, 3, "Second one."],
      [/^😀😀 日本語/, 6, 2, "日本語"],
      [/^u+$/, 5, 2, url],
    ];
    for (const [row, col, clicks, expected] of cases) {
      const point = await cellPoint(page, cols, row, col);
      await page.mouse.click(point.x, point.y, { clickCount: clicks });
      expect(await copiedSelection(page)).toBe(expected);
    }
    const word = await cellPoint(page, cols, /^「設定」/, 2);
    await page.mouse.dblclick(word.x, word.y);
    await screenshot(page, "selection-word.png");
  });

  it("keeps the selection and its word through a Control double-click, the pane zoom gesture", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, paneId, cols } = await openPane(app);
    await typeInFocused(page, "clear; printf '%s\\n' 'alpha bravo charlie'");
    await waitForScreen(page, paneId, /^alpha bravo charlie$/m);
    const alpha = await cellPoint(page, cols, /^alpha/, 2);
    await page.mouse.dblclick(alpha.x, alpha.y);
    expect(await copiedSelection(page)).toBe("alpha");

    const charlie = await cellPoint(page, cols, /^alpha/, 14);
    await page.keyboard.down("Control");
    await page.mouse.dblclick(charlie.x, charlie.y);
    await page.keyboard.up("Control");
    expect(await copiedSelection(page)).toBe("alpha");
  });

  const CLICK_PROGRAM = String.raw`
import os, sys, termios, tty
old = termios.tcgetattr(0)
tty.setraw(0)
out = sys.stdout
out.write("\x1b[?1000h\x1b[?1006hREADY\r\n"); out.flush()
try:
    while True:
        data = os.read(0, 256)
        if data == b"q":
            break
        out.write("GOT " + data.decode(errors="replace").replace("\x1b", "ESC") + "\r\n"); out.flush()
finally:
    out.write("\x1b[?1000l\x1b[?1006l"); out.flush()
    termios.tcsetattr(0, termios.TCSADRAIN, old)
`;

  it("in click-only mouse mode a short move still clicks, a drag selects and the program gets nothing", async () => {
    const folders = await harness.folders();
    const program = path.join(folders.root, "clicks.py");
    await writeFile(program, CLICK_PROGRAM);
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh" } });
    const { page, paneId, cols } = await openPane(app);
    await typeInFocused(page, `clear; echo 'some text to drag over here'; /usr/bin/python3 ${program}`);
    await waitForScreen(page, paneId, /^READY$/m);

    const start = await cellPoint(page, cols, /^some text/, 2);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 3, start.y);
    await page.mouse.up();
    await waitForScreen(page, paneId, /ESC\[<0;\d+;\d+m$/m);
    // One press and its release, in one read or two.
    const received = async () => {
      const lines = (await page.locator(".xterm-rows").innerText()).match(/^GOT .*$/gm) ?? [];
      return lines.map((line) => line.slice(4)).join("");
    };
    expect(await received()).toMatch(/^ESC\[<0;(\d+);(\d+)MESC\[<0;\1;\2m$/);
    const afterClick = await received();

    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 10, start.y, { steps: 2 });
    const end = await cellPoint(page, cols, /^some text/, 14);
    await page.mouse.move(end.x, end.y, { steps: 3 });
    await page.mouse.up();
    expect(await copiedSelection(page)).toMatch(/^me text t/);
    await screenshot(page, "selection-mouse-mode-drag.png");
    expect(await received()).toBe(afterClick);
    await page.keyboard.type("q");
  });

  it("a button released outside the window is let go once the pointer comes back", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const { page, paneId, cols } = await openPane(app);
    await typeInFocused(page, "clear; echo 'alpha beta gamma delta epsilon'");
    await waitForScreen(page, paneId, /^alpha beta/m);
    const from = await cellPoint(page, cols, /^alpha beta/, 0);
    const to = await cellPoint(page, cols, /^alpha beta/, 9);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 3 });
    // The release happens outside the window: the page only sees the pointer come back with no button.
    const cdp = await page.context().newCDPSession(page);
    const back = await cellPoint(page, cols, /^alpha beta/, 25);
    await cdp.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: back.x, y: back.y, button: "none", buttons: 0 });
    const further = await cellPoint(page, cols, /^alpha beta/, 28);
    await cdp.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: further.x, y: further.y, button: "none", buttons: 0 });
    // Without the release the selection would follow the pointer on to "gamma delta".
    const selected = await copiedSelection(page);
    expect(selected).toMatch(/^alpha bet/);
    expect(selected).not.toContain("gamma");
    expect(await focusedPaneId(page)).toBe(paneId);
  });
});

describe("input method", () => {
  it("commits a composition once, and the debug log keeps what was typed at a prompt out", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.evaluate(() => localStorage.setItem("ormavel.ime-debug", "1"));
    await page.reload();
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    const paneId = await typeInFocused(page, "clear; echo ready");
    await waitForScreen(page, paneId, /^ready$/m);

    // The real composition events of Chromium's input-method interface.
    await page.keyboard.type("echo ");
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.imeSetComposition", { text: "にほんご", selectionStart: 4, selectionEnd: 4 });
    // A long composition starts at the cursor and wraps onto full-width lines below it.
    const long = "にほんごのながいぶんしょうをにゅうりょくしています".repeat(4);
    await cdp.send("Input.imeSetComposition", { text: long, selectionStart: long.length, selectionEnd: long.length });
    const view = page.locator(".composition-view.active");
    await expect.poll(() => view.evaluate((el) => el.children.length === 1 && el.firstElementChild!.tagName)).toBe("SPAN");
    const layout = await view.evaluate((el) => ({ left: el.style.left, marginLeft: el.style.marginLeft, indent: el.style.textIndent, lines: el.firstElementChild!.getClientRects().length }));
    expect(layout.marginLeft).toBe(`-${layout.left}`);
    expect(layout.indent).toBe(layout.left);
    expect(layout.lines).toBeGreaterThan(1);
    await screenshot(page, "ime-composition.png");
    await cdp.send("Input.imeSetComposition", { text: "日本語", selectionStart: 3, selectionEnd: 3 });
    await cdp.send("Input.insertText", { text: "日本語" });
    await page.keyboard.type("-done");
    await page.keyboard.press("Enter");
    await waitForScreen(page, paneId, /^日本語-done$/m);

    await page.keyboard.type("stty -echo; echo silent; read secret; stty echo; echo got-${#secret}");
    await page.keyboard.press("Enter");
    await waitForScreen(page, paneId, /^silent$/m);
    await page.keyboard.type("hunter2-secret");
    await page.keyboard.press("Enter");
    await waitForScreen(page, paneId, /^got-14$/m).catch(async (error) => {
      throw new Error(`${error}\n${await page.locator(".xterm-rows").innerText()}`);
    });
    await screenshot(page, "ime-commit.png");

    const log = path.join(folders.env.XDG_STATE_HOME, "com.ormavel.mac", "Ormavel-ime.log");
    let text = "";
    await expect.poll(async () => (text = await readOr(log))).toMatch(/確定 data="日本語"/);
    expect(text).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 途中 data="にほんご"/m);
    expect(text).toMatch(/端末へ送られた=length=1 kind=text/);
    expect(text).not.toContain("hunter2");
  });
});
