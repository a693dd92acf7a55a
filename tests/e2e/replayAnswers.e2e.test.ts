// A screen shown again (after a reload, after a restart with the daemon) holds the queries its
// program once asked the terminal; the terminal must not answer them into the live shell.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { REPORTING_SHELLS, shellEnv } from "./shells";
import { keepTerminalsRunning, paneIds, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

// Asks for the cursor position and the device attributes, as full-screen programs do at their
// start, and reads both answers itself, so only a second answer could reach the prompt.
const ASKS = "printf '\\033[6n\\033[c'; read -rs -d c answer; echo asked-$((6*7))";

/** Types a line after the shown-again screen: it must reach the shell exactly as typed. */
async function typesCleanly(page: Page, picture: string): Promise<void> {
  await typeInFocused(page, "echo after-$((7*7))");
  await waitForScreen(page, undefined, /^after-49$/m);
  const screen = await screenOf(page);
  await screenshot(page, picture);
  expect(screen).toMatch(/^\$ echo after-\$\(\(7\*7\)\)$/m);
  expect(screen).not.toMatch(/1;2c|\d+;\d+R/);
}

describe.each(REPORTING_SHELLS)("a screen shown again never answers for the user, with $name", (shell) => {
  it("after a reload of the page", async () => {
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await typeInFocused(page, ASKS);
    await waitForScreen(page, undefined, /^asked-42$/m);

    // Twice: each reload would add another copy of the answers.
    for (let reload = 0; reload < 2; reload++) {
      await page.reload();
      await waitForScreen(page, undefined, /^asked-42$/m);
    }
    await typesCleanly(page, `replay-answers-reload-${shell.name}.png`);
  });

  it("after a restart with the terminal kept running", async () => {
    const folders = await harness.folders();
    const env = await shellEnv(folders, shell);
    const app = await harness.start({ folders, env });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await keepTerminalsRunning(page);
    await typeInFocused(page, ASKS);
    await waitForScreen(page, undefined, /^asked-42$/m);
    await expect.poll(() => page.evaluate(() => localStorage.getItem("ormavel.session.v1") ?? "")).toContain("termSessionIds");

    expect(await app.stop()).toBe(0);
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await waitForScreen(page, undefined, /^asked-42$/m);
    await typesCleanly(page, `replay-answers-restart-${shell.name}.png`);
  });
});
