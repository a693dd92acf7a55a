import { readFileSync } from "node:fs";
import type { Duplex } from "node:stream";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { clientTextFrame, request, upgrade } from "./rawHttp";
import { focusedPaneId, paneIds, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

function drained(socket: Duplex): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      socket.off("drain", done).off("close", done);
      resolve();
    };
    socket.on("drain", done).on("close", done);
  });
}

/** Resident memory of a process, in MiB. */
function residentMiB(pid: number): number {
  const line = /^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return line ? Number(line[1]) / 1024 : 0;
}

async function focusPane(page: Page, id: string): Promise<void> {
  await page.locator(`.pane-wrap[data-pane-id="${id}"] .xterm-screen`).click();
  await expect.poll(() => focusedPaneId(page)).toBe(id);
}

describe("a pane whose shell floods its terminal", () => {
  it("holds only its own shell back: other panes answer, Ctrl+C stops it, and every shell lives on", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.setViewportSize({ width: 1200, height: 700 });
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const [flood, quiet] = await paneIds(page);

    await focusPane(page, flood);
    await typeInFocused(page, "yes");
    await waitForScreen(page, flood, /^y\ny\ny$/m);

    await focusPane(page, quiet);
    const until = Date.now() + 30_000;
    for (let n = 1; Date.now() < until; n++) {
      await typeInFocused(page, `echo pong-$((${n} * 3))`);
      await waitForScreen(page, quiet, new RegExp(`^pong-${n * 3}$`, "m"));
      expect(await screenOf(page, flood)).toMatch(/^y$/m);
      await page.waitForTimeout(1_000);
    }
    const rssAfter = residentMiB(app.child.pid!);
    await screenshot(page, "flood-while-echo.png");

    await focusPane(page, flood);
    await page.keyboard.press("Control+C");
    await waitForScreen(page, flood, /[$#]\s*$/);
    for (const id of [flood, quiet]) {
      await focusPane(page, id);
      await typeInFocused(page, `echo alive-$((7 * 6))`);
      await waitForScreen(page, id, /^alive-42$/m);
    }
    await screenshot(page, "flood-after-ctrl-c.png");
    // Nothing piles up on the way (the bound leaves room for a sanitizer build's quarantine).
    expect(rssAfter).toBeLessThan(1024);
    expect(app.stderr).not.toContain("stopped reading its bridge");
  }, 150_000);

  it("keeps what is typed right after a new tab or split opens", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    await page.setViewportSize({ width: 1200, height: 700 });
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    for (const key of ["Control+Alt+Shift+T", "Control+Shift+Backslash"]) {
      for (let attempt = 0; attempt < 3; attempt++) {
        const before = await paneIds(page);
        await page.keyboard.press(key);
        await page.keyboard.type("echo typed");
        await page.keyboard.press("Enter");
        await expect.poll(async () => (await paneIds(page)).find((id) => !before.includes(id))).toBeDefined();
        const opened = await focusedPaneId(page);
        expect(before).not.toContain(opened);
        // Typed before the shell printed its prompt, the line shows before it and the output after it.
        await waitForScreen(page, opened, /(^|[$#] )typed$/m);
      }
    }
  }, 120_000);
});

describe("a raw client that stops reading its bridge", () => {
  it("is dropped once its queue passes the limit, and the program carries on", async () => {
    const app = await harness.start();
    const opened = await upgrade(app, `/bridge?token=${app.token}`, app.origin, true);
    expect(opened.upgraded).toBe(true);
    const socket = opened.socket!;
    socket.on("error", () => {});
    socket.pause(); // read nothing from now on

    // The clipboard text comes back whole with every read: a few small calls queue well past 64 MiB.
    const send = async (frame: object) => {
      if (!socket.write(clientTextFrame(JSON.stringify(frame)))) await drained(socket);
    };
    await send({ id: 1, cmd: "builtin.clipboard.write_text", args: { text: "x".repeat(8 << 20) } });
    for (let id = 2; id <= 12 && !socket.destroyed; id++) await send({ id, cmd: "builtin.clipboard.read_text" });
    await expect.poll(() => app.stderr).toContain("a page stopped reading its bridge");
    socket.destroy();

    expect((await request(app, `/?token=${app.token}`)).status).toBe(200);
  });
});
