import { lstat, mkdir, readdir, readFile, stat, utimes, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { focusedPaneId, openInEnglish, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

// A 1 x 1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

/** What the shared drops name in /tmp holds, so a test can see that nothing was written there. */
const sharedDrops = () =>
  lstat("/tmp/ormavel-drops").then(
    () => readdir("/tmp/ormavel-drops").catch(() => "unreadable"),
    () => "absent",
  );

describe("files dropped on the window", () => {
  it("saves a nameless image privately and types its path unsubmitted; a drop elsewhere keeps the page", async () => {
    const shared = await sharedDrops();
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
      .poll(() => readdir(drops).catch(() => []))
      .toEqual([expect.stringMatching(/^\d{13}-screenshot\.png$/)]);
    const [name] = await readdir(drops);
    expect(await readFile(path.join(drops, name))).toEqual(PNG);
    expect((await stat(path.join(drops, name))).mode & 0o777).toBe(0o600);
    expect((await stat(drops)).mode & 0o777).toBe(0o700);
    expect((await stat(drops)).uid).toBe(process.getuid!());
    expect(await sharedDrops()).toEqual(shared);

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

describe("files dragged into a browser tab", () => {
  it("says in the ring that only images can be typed there, and types nothing for another file", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: { SHELL: "/bin/bash" } });
    const page = await openInEnglish(await harness.browser(), app);
    const pane = await typeInFocused(page, "echo ready");
    await waitForScreen(page, pane, /ready\n.*[$#]\s*$/);
    const terminal = page.locator(`.pane-wrap[data-pane-id="${pane}"] .terminal-fit`);
    const ring = () => terminal.evaluate((el) => (el.classList.contains("terminal-fileover") ? getComputedStyle(el, "::after").content : "no ring"));
    // A file from the file manager, as a browser hands it to a page: its name and bytes, not its place.
    const fileOnly = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(["x"], "notes.txt", { type: "text/plain" }));
      return transfer;
    });
    await terminal.dispatchEvent("dragover", { dataTransfer: fileOnly });
    expect(await ring()).toBe('"A browser tab cannot see where dropped files are: only images are saved and their paths typed."');
    await screenshot(page, "drop-browser-tab-note.png");
    await terminal.dispatchEvent("drop", { dataTransfer: fileOnly });
    expect(await ring()).toBe("no ring");
    // Nothing was typed: what the user types next starts the line.
    await page.keyboard.type("echo after");
    await waitForScreen(page, pane, /[$#] echo after\s*$/);
    expect(await readdir(path.join(folders.env.XDG_RUNTIME_DIR, "ormavel", "drops")).catch(() => [])).toEqual([]);

    // Where the drag names the files' places, the ring says nothing more.
    const withPlaces = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.setData("text/uri-list", "file:///tmp/notes.txt");
      transfer.items.add(new File(["x"], "notes.txt", { type: "text/plain" }));
      return transfer;
    });
    await terminal.dispatchEvent("dragover", { dataTransfer: withPlaces });
    expect(await ring()).toBe("none");
    await terminal.dispatchEvent("dragleave", { dataTransfer: withPlaces });
    expect(await ring()).toBe("no ring");
  });
});

describe("files dragged from the file manager", () => {
  it("types each quoted path, whatever the name, and zsh runs nothing until Enter", async () => {
    const folders = await harness.folders();
    const home = folders.env.HOME;
    await writeFile(path.join(home, ".zshrc"), "PROMPT='$ '\n");
    const dir = path.join(home, "dropped");
    await mkdir(dir);
    // Names as bytes: the last one is not UTF-8, as a file system allows.
    const names = [
      Buffer.from(`it's "q" $HOME !! `),
      Buffer.from("-n line\ntouch marker\r"),
      Buffer.from("ctrl-u\x15touch marker"),
      Buffer.from("$(touch marker)`touch marker`"),
      Buffer.from([0x6c, 0x61, 0x74, 0x69, 0x6e, 0x31, 0x2d, 0xe9, 0x2e, 0x74, 0x78, 0x74]),
    ];
    const files = names.map((name) => Buffer.concat([Buffer.from(`${dir}/`), name]));
    for (const file of files) await writeFile(file, "x");
    const app = await harness.start({ folders, env: { SHELL: "/usr/bin/zsh" } });
    const page = await harness.open(app);
    const pane = await typeInFocused(page, "echo ready");
    await waitForScreen(page, pane, /ready\n.*\$\s*$/);
    await page.keyboard.type("printf '%s\\0' ");

    // A file manager hands over the files' addresses, each byte outside the plain ones percent-encoded.
    const encoded = (byte: number) => (/[\w/.-]/.test(String.fromCharCode(byte)) ? String.fromCharCode(byte) : `%${byte.toString(16).padStart(2, "0")}`);
    const addresses = files.map((file) => `file://${[...file].map(encoded).join("")}`);
    const dataTransfer = await page.evaluateHandle((list) => {
      const transfer = new DataTransfer();
      transfer.setData("text/uri-list", `# from the file manager\r\n${list.join("\r\n")}\r\n`);
      transfer.items.add(new File(["x"], "ignored.txt", { type: "text/plain" }));
      return transfer;
    }, addresses);
    const terminal = page.locator(`.pane-wrap[data-pane-id="${pane}"] .terminal-fit`);
    await terminal.dispatchEvent("dragover", { dataTransfer });
    await terminal.dispatchEvent("drop", { dataTransfer });

    // The long line wraps: read the rows as one.
    const line = async () => (await screenOf(page, pane)).replaceAll("\n", "");
    await expect.poll(line).toMatch(/printf .*\/dropped\/latin1-\\xe9\.txt' *$/);
    await screenshot(page, "drop-file-manager-paths.png");
    expect(await focusedPaneId(page)).toBe(pane);
    expect(await readdir(home)).not.toContain("marker");
    await page.keyboard.type(`> "$HOME/printed"`);
    await page.keyboard.press("Enter");

    // One command ran, with each path as one argument, byte for byte.
    const printed = () => readFile(path.join(home, "printed")).catch(() => Buffer.alloc(0));
    await expect.poll(printed).toEqual(Buffer.concat(files.flatMap((file) => [file, Buffer.from([0])])));
    expect(await readdir(home)).not.toContain("marker");
  });
});

describe("start-up", () => {
  it("moves the older identifier's folders to the current one and says so, then prunes week-old drops", async () => {
    const folders = await harness.folders();
    const oldData = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.app");
    await mkdir(path.join(oldData, "webview"), { recursive: true });
    await writeFile(path.join(oldData, "webview", "kept"), "storage");
    await mkdir(path.join(folders.env.XDG_CONFIG_HOME, "com.ormavel.app"));
    // Drops of a week and a day ago, in the drops folder and in the one older versions kept in the data folder.
    const drops = path.join(folders.env.XDG_RUNTIME_DIR, "ormavel", "drops");
    const oldDrops = path.join(oldData, "drops");
    const eightDaysAgo = new Date(Date.now() - 8 * 24 * 3600 * 1000);
    for (const folder of [drops, oldDrops]) {
      await mkdir(folder, { recursive: true, mode: 0o700 });
      await writeFile(path.join(folder, "old.png"), "x");
      await utimes(path.join(folder, "old.png"), eightDaysAgo, eightDaysAgo);
      await writeFile(path.join(folder, "young.png"), "x");
    }
    const app = await harness.start({ folders });

    expect(app.stderr).toContain("[ormavel] 以前の設定を新しい置き場へ引き継ぎました（2 件）\n");
    const newData = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac");
    expect(await readFile(path.join(newData, "webview", "kept"), "utf8")).toBe("storage");
    for (const home of [folders.env.XDG_DATA_HOME, folders.env.XDG_CONFIG_HOME]) {
      expect(await readdir(home)).toContain("com.ormavel.mac");
      expect(await readdir(home)).not.toContain("com.ormavel.app");
    }
    for (const folder of [drops, path.join(newData, "drops")]) await expect.poll(() => readdir(folder)).toEqual(["young.png"]);
  });
});

describe("saved backgrounds", () => {
  it("keep one file per picture, and a cut-off file is written whole by the next save", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders });
    const saved = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "backgrounds");
    // A profile whose background an older version kept inline: the page saves it as a file when it loads.
    const inline = { backgroundImage: `data:image/png;base64,${PNG.toString("base64")}` };
    const profiles = { activeId: "p", profiles: [{ id: "p", name: "P", settings: inline }] };
    const browser = await harness.browser();
    const openWithInlineBackground = async () => {
      const origins = [{ origin: app.origin, localStorage: [{ name: "ormavel.profiles.v1", value: JSON.stringify(profiles) }] }];
      const page = await (await browser.newContext({ storageState: { cookies: [], origins } })).newPage();
      await page.goto(app.pageUrl());
      const shown = () => page.locator(".pane-background").evaluateAll((els) => els.map((el) => (el as HTMLElement).style.backgroundImage));
      await expect.poll(shown).toEqual([expect.stringContaining("%2Fbackgrounds%2F")]);
      return page;
    };

    const first = await openWithInlineBackground();
    const [name] = await readdir(saved);
    expect(name).toMatch(/^[0-9a-f]{16}\.png$/);
    await first.context().close();
    // As a write cut short by a full disk or a crash would have left it.
    await writeFile(path.join(saved, name), PNG.subarray(0, 10));

    const second = await openWithInlineBackground();
    expect(await readdir(saved)).toEqual([name]);
    expect(await readFile(path.join(saved, name))).toEqual(PNG);
    await screenshot(second, "saved-background-repaired.png");
  });
});

describe("the folder chooser", () => {
  it("walks from the pane's folder; typing part of a name with Enter, or Go here, moves the pane there", async () => {
    const folders = await harness.folders();
    const home = folders.env.HOME;
    const target = path.join(home, `it's a "Doc"! `);
    for (const folder of [path.join(home, "Music"), target, path.join(target, "inner")]) await mkdir(folder, { recursive: true });
    // zsh with the program's start-up files reports its folder at each prompt.
    await writeFile(path.join(home, ".zshrc"), "PROMPT='$ '\n");
    const app = await harness.start({ folders, env: { SHELL: "/usr/bin/zsh" } });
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

    // Opened again it starts in the pane's folder, trailing blank and all; "Go here" from a sub-folder moves the pane.
    await page.locator('.titlebar button[title="フォルダを見て選んで移動する"], .titlebar button[title="Browse folders and move there"]').click();
    await expect.poll(() => chooser.locator(".file-browser-current").textContent()).toBe(target);
    await chooser.locator(".file-browser-folder", { hasText: "inner" }).click();
    await expect.poll(() => chooser.locator(".file-browser-current").textContent()).toBe(path.join(target, "inner"));
    await screenshot(page, "folder-chooser-go-here.png");
    await chooser.locator(".file-browser-go").click();
    await expect.poll(() => chooser.count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).toBe(pane);
    await typeInFocused(page, `pwd > "$HOME/pwd.txt"`);
    await expect.poll(() => readFile(path.join(home, "pwd.txt"), "utf8").catch(() => "")).toBe(`${path.join(target, "inner")}\n`);
  });
});
