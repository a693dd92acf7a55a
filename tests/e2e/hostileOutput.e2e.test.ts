import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { launchBrowser, makeUserFolders, openPage, useHarness } from "./harness";
import { BASH, shellEnv } from "./shells";
import { screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("output that asks the terminal for endless work", () => {
  it("a huge repeat and huge scrolls leave the pane working", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    const pane = await typeInFocused(page, "printf 'A\\033[2147483647b'; printf '\\033[10000000S'; printf '\\033[1000000S'");
    await typeInFocused(page, "echo still-alive-$((6*7))");
    await waitForScreen(page, pane, /still-alive-42/);
  });

  it("a letter under 100,000 combining accents leaves the page answering keys", async () => {
    const folders = await makeUserFolders();
    const app = await harness.start({ folders, env: await shellEnv(folders, BASH) });
    const page = await harness.open(app);
    const pane = await typeInFocused(page, "printf e; yes $'\\xcc\\x81' | head -n 100000 | tr -d '\\n'; echo; echo marker-$((6*7))");
    await waitForScreen(page, pane, /^marker-42$/m);
    await typeInFocused(page, "echo typed-$((6*7))");
    await waitForScreen(page, pane, /^typed-42$/m);
    await screenshot(page, "combining-accents-flood.png");
  });
});

/** How many of the pane's canvases draw with WebGL, and whether the DOM renderer's rows are there. */
const renderer = (page: Page) =>
  page.evaluate(() => {
    const canvases = Array.from(document.querySelectorAll<HTMLCanvasElement>(".xterm-screen canvas"));
    return { webglCanvases: canvases.filter((canvas) => canvas.getContext("webgl2")).length, domRows: document.querySelectorAll(".xterm-rows").length };
  });

describe("the renderer", () => {
  it("draws with WebGL where the browser has it, and with the DOM when the context is lost", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const browser = await launchBrowser({ webgl: true });
    try {
      const page = await openPage(browser, app);
      await expect.poll(() => renderer(page)).toEqual({ webglCanvases: 1, domRows: 0 });

      await page.evaluate(() => {
        for (const canvas of Array.from(document.querySelectorAll<HTMLCanvasElement>(".xterm-screen canvas"))) {
          canvas.getContext("webgl2")?.getExtension("WEBGL_lose_context")?.loseContext();
        }
      });
      // The add-on waits a few seconds for the context to come back before it gives up.
      await expect.poll(() => renderer(page)).toEqual({ webglCanvases: 0, domRows: 1 });
      const pane = await typeInFocused(page, "printf '\\342\\224\\214\\342\\224\\200\\342\\224\\220 after-loss\\n'");
      await waitForScreen(page, pane, /┌─┐ after-loss/);
      await screenshot(page, "renderer-after-context-loss.png");
    } finally {
      await browser.close();
    }
  });
});
