import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { focusedPaneId, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("start-up and the window's page", () => {
  it("opens the first launch's --open-dir folder as a new tab, and hands it out only once", async () => {
    const folders = await harness.folders();
    const project = path.join(folders.env.HOME, "project dir");
    await mkdir(project);
    const app = await harness.start({ folders, args: ["--open-dir", project], env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);

    await expect.poll(() => page.locator(".tab").count()).toBe(2);
    const pane = await typeInFocused(page, "pwd");
    await waitForScreen(page, pane, /project dir/);
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke("take_open_dir"))).toBeNull();
  });

  it("shows the overlay in the toast window and the workspace elsewhere, in the stored language's direction", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const toast = await harness.open(app, "toast");
    await expect.poll(() => toast.locator('[data-testid="toast-page"]').count()).toBe(1);
    expect(await toast.locator('[data-testid="workspace"]').count()).toBe(0);

    const page = await harness.open(app);
    await expect.poll(() => page.locator('[data-testid="workspace"]').count()).toBe(1);
    await waitForScreen(page, await focusedPaneId(page), /[$#]\s*$/);
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("ltr");

    for (const [choice, dir] of [["ar", "rtl"], ["he", "rtl"], ["en", "ltr"]] as const) {
      await page.evaluate((c) => localStorage.setItem("ormavel.language.v1", c), choice);
      await page.reload();
      await expect.poll(() => page.evaluate(() => document.documentElement.dir)).toBe(dir);
      expect(await page.evaluate(() => document.documentElement.lang)).toBe(choice);
      if (choice === "ar") await screenshot(page, "workspace-rtl.png");
    }
  });
});

describe("the settings' font list", () => {
  it("offers the installed monospaced families in byte order, not colour emoji, and the program still ends cleanly", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    const fonts = await page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<string[]>("list_monospace_fonts"));
    expect(fonts).toContain("DejaVu Sans Mono");
    expect(fonts).toContain("Noto Sans Mono CJK JP");
    expect(fonts).not.toContain("Noto Color Emoji");
    expect(fonts).not.toContain("DejaVu Sans");
    expect(fonts).toEqual([...new Set(fonts)].sort());
    // The scan leaves nothing behind that a sanitized build reports at exit.
    expect(await app.stop()).toBe(0);
  });
});

describe("the user's files", () => {
  it("serves saved backgrounds to the page, and nothing outside their folder or without the token", async () => {
    const folders = await harness.folders();
    const backgrounds = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "backgrounds");
    await mkdir(backgrounds, { recursive: true });
    await writeFile(path.join(backgrounds, "sky 1.svg"), "<svg/>");
    await writeFile(path.join(folders.env.HOME, "secret.txt"), "secret");
    const app = await harness.start({ folders, env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);

    const fetchFile = (file: string) =>
      page.evaluate(async (f) => {
        const response = await fetch(window.__ORMAVEL_BRIDGE__.fileUrl(f));
        return [response.status, await response.text()] as const;
      }, file);
    expect(await fetchFile(path.join(backgrounds, "sky 1.svg"))).toEqual([200, "<svg/>"]);
    expect((await fetchFile(path.join(folders.env.HOME, "secret.txt")))[0]).toBe(404);
    expect((await fetchFile(path.join(backgrounds, "..", "..", "..", "secret.txt")))[0]).toBe(404);

    const withoutToken = await fetch(`${app.origin}/files/${encodeURIComponent(path.join(backgrounds, "sky 1.svg"))}`);
    expect(withoutToken.status).toBe(403);
  });
});
