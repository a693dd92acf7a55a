import { mkdir } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { resultsDir, useHarness } from "./harness";

declare global {
  interface Window {
    /** Events a test page has heard, in order. */
    __heard: [string, unknown][];
  }
}

const harness = useHarness();

/** The refusal message of a call made in the page, or "resolved". */
const refusalOf = (cmd: string) =>
  window.__ORMAVEL_BRIDGE__.invoke(cmd).then(
    () => "resolved",
    (message: unknown) => String(message),
  );

describe("the page's bridge over the browser transport", () => {
  it("answers built-in commands and refuses unknown ones", async () => {
    const app = await harness.start();
    const page = await harness.open(app);

    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.appVersion())).toBe("0.1.1");
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.windowLabel())).toBe("main");
    expect(await page.evaluate(refusalOf, "no_such_command")).toBe("command no_such_command not found");
    expect(await page.evaluate(refusalOf, "builtin.no.such")).toBe("builtin.no.such not allowed");

    await mkdir(resultsDir, { recursive: true });
    await page.screenshot({ path: path.join(resultsDir, "bridge-page.png") });
  });

  it("delivers events to the page's listeners, and emit_to only to the named window", async () => {
    const app = await harness.start();
    const main = await harness.open(app);
    const w2 = await harness.open(app, "w2");
    expect(await w2.evaluate(() => window.__ORMAVEL_BRIDGE__.windowLabel())).toBe("w2");

    for (const page of [main, w2]) {
      await page.evaluate(async () => {
        window.__heard = [];
        for (const name of ["test://only", "test://all", "test://done"])
          await window.__ORMAVEL_BRIDGE__.listen(name, (payload) => window.__heard.push([name, payload]));
      });
    }
    await main.evaluate(async () => {
      const bridge = window.__ORMAVEL_BRIDGE__;
      await bridge.invoke("builtin.event.emit_to", { target: "w2", event: "test://only", payload: { n: 1 } });
      await bridge.emitEvent("test://all", "hello");
      await bridge.emitEvent("test://done");
    });
    // Frames on one connection keep their order: once "done" is in, everything before it is too.
    for (const page of [main, w2]) await page.waitForFunction(() => window.__heard.some(([n]) => n === "test://done"));

    expect(await main.evaluate(() => window.__heard)).toEqual([
      ["test://all", "hello"],
      ["test://done", null],
    ]);
    expect(await w2.evaluate(() => window.__heard)).toEqual([
      ["test://only", { n: 1 }],
      ["test://all", "hello"],
      ["test://done", null],
    ]);
  });

  it("answers the quit call before the program ends with status 0", async () => {
    const app = await harness.start();
    const page = await harness.open(app);
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke("app_quit_now"))).toBeNull();
    expect(await app.waitForExit()).toBe(0);
  });

  it("restarts in place on the same address, and the open page's bridge comes back to it", async () => {
    const app = await harness.start();
    const page = await harness.open(app);
    await page.evaluate(() => window.__ORMAVEL_BRIDGE__.restartApp());

    const again = await app.afterRestart();
    expect(again.url).toBe(app.url);
    expect(again.child.pid).toBe(app.child.pid);
    // The page reconnects by itself to the new run.
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.appVersion())).toBe("0.1.1");
    const fresh = await harness.open(again);
    expect(await fresh.evaluate(() => window.__ORMAVEL_BRIDGE__.appVersion())).toBe("0.1.1");
  });
});
