import { mkdir, readdir, readFile, stat } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { focusedPaneId, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

// A 1 x 1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

describe("files dropped on the window", () => {
  it("saves a nameless image privately and types its path unsubmitted; a drop elsewhere keeps the page", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: { SHELL: "/bin/bash" } });
    const page = await harness.open(app);
    const pane = await typeInFocused(page, "echo ready");
    await waitForScreen(page, pane, /ready\n.*[$#]\s*$/);
    await page.keyboard.type("ls -l ");

    // What a browser hands over for a picture dragged out of a web page: a file with no name.
    const dropOf = (bytes: number[]) =>
      page.evaluateHandle((data) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(data)], "", { type: "image/png" }));
        return transfer;
      }, bytes);
    const terminal = page.locator(`.pane-wrap[data-pane-id="${pane}"] .terminal-fit`);
    const dataTransfer = await dropOf([...PNG]);
    await terminal.dispatchEvent("dragover", { dataTransfer });
    await terminal.dispatchEvent("drop", { dataTransfer });

    const drops = path.join(folders.env.XDG_RUNTIME_DIR, "ormavel", "drops");
    // The bytes are written under a temporary name first; only the whole file gets the real one.
    await expect
      .poll(() => readdir(drops).catch(() => []), { timeout: 10_000 })
      .toEqual([expect.stringMatching(/^\d{13}-screenshot\.png$/)]);
    const [name] = await readdir(drops);
    expect(await readFile(path.join(drops, name))).toEqual(PNG);
    expect((await stat(path.join(drops, name))).mode & 0o777).toBe(0o600);
    expect((await stat(drops)).mode & 0o777).toBe(0o700);

    // Typed at the prompt, not run: only Enter runs the line, and the path reaches ls whole.
    await waitForScreen(page, pane, /ls -l \S+\/drops\/\d{13}-screenshot\.png\s*$/);
    expect(await focusedPaneId(page)).toBe(pane);
    await screenshot(page, "drop-typed-path.png");
    await page.keyboard.press("Enter");
    await waitForScreen(page, pane, /-rw------- .*screenshot\.png/);

    const address = page.url();
    const kept = await page.evaluate(async (data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], "elsewhere.png", { type: "image/png" }));
      const bar = document.querySelector(".workspace")!;
      const dragOver = bar.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      const drop = document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      return { dragOver, drop };
    }, [...PNG]);
    // Refused (default prevented), so the window never opens the file in place of the page.
    expect(kept).toEqual({ dragOver: false, drop: false });
    expect(page.url()).toBe(address);
    expect(await readdir(drops)).toHaveLength(1);
  });
});

describe("the folder chooser", () => {
  it("walks from the pane's folder, and typing part of a name with Enter moves the pane there", async () => {
    const folders = await harness.folders();
    const home = folders.env.HOME;
    const target = path.join(home, `it's a "Doc"! `);
    for (const folder of [path.join(home, "Music"), target, path.join(target, "inner")]) await mkdir(folder, { recursive: true });
    const app = await harness.start({ folders, env: { SHELL: "/bin/bash" } });
    const page = await harness.open(app);
    const pane = await typeInFocused(page, "echo ready");
    await waitForScreen(page, pane, /ready\n.*[$#]\s*$/);

    await page.locator('.titlebar button[title="フォルダを見て選んで移動する"], .titlebar button[title="Browse folders and move there"]').click();
    const chooser = page.locator(".file-browser");
    await expect.poll(() => chooser.locator(".file-browser-current").textContent()).toBe(home);
    expect(await chooser.locator(".file-browser-folder").allTextContents()).toEqual([`📁it's a "Doc"! `, "📁Music"]);
    expect(await page.evaluate(() => document.activeElement?.className)).toBe("file-browser-search-input");
    // The root crumb: nothing above it; the Home chip comes back.
    await chooser.locator(".file-browser-crumb", { hasText: /^\/$/ }).click();
    await expect.poll(() => chooser.locator(".file-browser-current").textContent()).toBe("/");
    expect(await chooser.locator(".file-browser-up").isDisabled()).toBe(true);
    await chooser.locator(".file-browser-chip").first().click();
    await expect.poll(() => chooser.locator(".file-browser-current").textContent()).toBe(home);
    await chooser.locator(".file-browser-search-input").focus();
    await page.keyboard.type("doc");
    await expect.poll(() => chooser.locator(".file-browser-folder").count()).toBe(1);
    await screenshot(page, "folder-chooser.png");
    await page.keyboard.press("Enter");

    await expect.poll(() => chooser.count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(pane);
    await typeInFocused(page, `pwd > "$HOME/pwd.txt"`);
    await expect.poll(() => readFile(path.join(home, "pwd.txt"), "utf8").catch(() => "")).toBe(`${target}\n`);
  });
});
