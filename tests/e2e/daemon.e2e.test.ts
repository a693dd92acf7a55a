import { describe, expect, it } from "vitest";
import { daemonPid, useHarness } from "./harness";
import { startKeepingTerminals, paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("keeping terminals running", () => {
  it("hosts a pane's shell in the daemon, which keeps it across a restart and replays its output to the pane", async () => {
    const { folders, env, app, page } = await startKeepingTerminals(harness);

    await typeInFocused(page, "echo marker-$((6*7)) shell=$$.");
    const before = await waitForScreen(page, undefined, /^marker-42 shell=\d+\.$/m);
    const shell = /^marker-42 shell=(\d+)\.$/m.exec(before)![1];
    expect(await daemonPid(folders)).toEqual(expect.any(Number));
    expect(app.stderr).not.toContain("常駐にできないので");
    // The pane's session UUID is saved before the application goes.
    await expect.poll(() => page.evaluate(() => localStorage.getItem("ormavel.session.v1") ?? "")).toContain("termSessionIds");

    expect(await app.stop()).toBe(0);
    // The same address, so the page keeps its storage.
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await waitForScreen(page, undefined, new RegExp(`^marker-42 shell=${shell}\\.$`, "m"));
    await screenshot(page, "daemon-replayed-pane.png");
    // The very same shell goes on.
    await typeInFocused(page, "echo again-$$.");
    await waitForScreen(page, undefined, new RegExp(`^again-${shell}\\.$`, "m"));
  });
});
