import { existsSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { fakeClaudeLog, quitConfirmed, shellWithFakeClaude } from "./claudeSupport";
import { useHarness } from "./harness";
import { paneIds, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("resuming previous work", () => {
  it("offers the programs that ran at quit with their exact arguments, and re-runs them in their panes", async () => {
    const folders = await harness.folders();
    const env = await shellWithFakeClaude(folders);
    const app = await harness.start({ folders, env });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await typeInFocused(page, "sh -c 'sleep 600; touch MARK'");
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const claudePane = await typeInFocused(page, "claude 'fix; touch PWNED;'");
    await waitForScreen(page, claudePane, /fake claude fake ready/);
    // The links poll has seen Claude Code once the pane names its session; the work poll, which
    // runs as often, has then taken both records by its next turn. Quitting saves them.
    await expect.poll(() => page.locator(`.pane-wrap[data-pane-id="${claudePane}"] .session-chip`).count(), { timeout: 12_000 }).toBe(1);
    await new Promise((resolve) => setTimeout(resolve, 5_500));

    expect(await quitConfirmed(page, app)).toBe(0);
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    const dialog = page.getByRole("dialog", { name: /Resume previous work|前回の作業を再開/ });
    await dialog.waitFor({ timeout: 15_000 });
    await expect.poll(() => dialog.locator(".resume-command").allInnerTexts()).toEqual([
      "sh -c 'sleep 600; touch MARK'",
      // The pane's Claude Code session is known from the session links: that conversation goes on.
      expect.stringMatching(/^claude 'fix; touch PWNED;' --resume fake-\d+$/),
    ]);
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.textContent ?? ""))
      .toMatch(/^(Resume all|すべて再開)$/);
    await screenshot(page, "resume-dialog.png");

    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(async () => (await fakeClaudeLog(folders)).filter((entry) => "args" in entry).length, { timeout: 30_000 }).toBe(2);
    const runs = (await fakeClaudeLog(folders)).filter((entry) => "args" in entry);
    expect(runs[1].args).toEqual(["fix; touch PWNED;", "--resume", expect.stringMatching(/^fake-\d+$/)]);
    const [first] = await paneIds(page);
    // The previous screen, shown faintly, then the command typed again.
    await waitForScreen(page, first, /sh -c 'sleep 600; touch MARK'[\s\S]*sh -c 'sleep 600; touch MARK'/);
    await screenshot(page, "resumed-panes.png");
    expect(existsSync(path.join(folders.env.HOME, "PWNED"))).toBe(false);
    expect(existsSync(path.join(folders.env.HOME, "MARK"))).toBe(false);
  });
});
