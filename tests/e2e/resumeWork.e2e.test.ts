import { existsSync } from "node:fs";
import { mkdir, realpath, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { answeredSince, callMark } from "./bridgeCalls";
import { fakeClaudeLog, quitConfirmed, shellWithFakeClaude } from "./claudeSupport";
import { useHarness } from "./harness";
import { startKeepingTerminals, paneIds, screenOf, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

/** Waits until `looks` questions of what runs in the panes, asked after now, have been answered: the polls asking them have had their turn. */
async function afterNextLooks(page: Page, looks = 1): Promise<void> {
  const mark = callMark(page);
  await expect.poll(() => answeredSince(page, "pty_foreground_commands", mark)).toBeGreaterThanOrEqual(looks);
}

describe("resuming previous work", () => {
  it("offers the programs that ran at quit with their exact arguments, and re-runs them in their panes", async () => {
    const folders = await harness.folders();
    // bash reads $'…' back, the form a control character in an argument is offered in.
    const env = { ...(await shellWithFakeClaude(folders)), SHELL: "/bin/bash" };
    const app = await harness.start({ folders, env });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await typeInFocused(page, "sh -c 'sleep 600; touch MARK'");
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    // The second argument holds a line-kill key (Ctrl-U): typed back raw, it would erase the line
    // up to there and run what follows.
    const claudePane = await typeInFocused(page, `claude 'fix; touch PWNED;' "$(printf 'x\\025touch PWNED2 #')"`);
    await waitForScreen(page, claudePane, /fake claude fake ready/);
    // The links poll has seen Claude Code once the pane names its session; the work poll, which
    // runs as often, has then taken both records by its next turn. Quitting saves them.
    await expect.poll(() => page.locator(`.pane-wrap[data-pane-id="${claudePane}"] .session-chip`).count()).toBe(1);
    await afterNextLooks(page);

    expect(await quitConfirmed(page, app)).toBe(0);
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    const dialog = page.getByRole("dialog", { name: /Resume previous work|前回の作業を再開/ });
    await dialog.waitFor();
    await expect.poll(() => dialog.locator(".resume-command").allInnerTexts()).toEqual([
      "sh -c 'sleep 600; touch MARK'",
      // The pane's Claude Code session is known from the session links: that conversation goes on.
      expect.stringMatching(/^claude 'fix; touch PWNED;' \$'x\\x15touch PWNED2 #' --resume fake-\d+$/),
    ]);
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.textContent ?? ""))
      .toMatch(/^(Resume all|すべて再開)$/);
    await screenshot(page, "resume-dialog.png");

    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(async () => (await fakeClaudeLog(folders)).filter((entry) => "args" in entry).length).toBe(2);
    const runs = (await fakeClaudeLog(folders)).filter((entry) => "args" in entry);
    expect(runs[1].args).toEqual(["fix; touch PWNED;", "x\x15touch PWNED2 #", "--resume", expect.stringMatching(/^fake-\d+$/)]);
    const [first] = await paneIds(page);
    // The previous screen, shown faintly, then the command typed again.
    await waitForScreen(page, first, /sh -c 'sleep 600; touch MARK'[\s\S]*sh -c 'sleep 600; touch MARK'/);
    await screenshot(page, "resumed-panes.png");
    expect(existsSync(path.join(folders.env.HOME, "PWNED"))).toBe(false);
    expect(existsSync(path.join(folders.env.HOME, "PWNED2"))).toBe(false);
    expect(existsSync(path.join(folders.env.HOME, "MARK"))).toBe(false);
  });

  it("offers nothing that the daemon kept running across the restart", async () => {
    const { folders, env, app, page } = await startKeepingTerminals(harness);
    await typeInFocused(page, "sh -c 'sleep 600; touch MARK'");
    await expect.poll(() => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);
    await afterNextLooks(page); // the work poll has recorded it

    expect(await quitConfirmed(page, app)).toBe(0);
    // The saved session holds the record: without the daemon it would be offered.
    expect(await page.evaluate(() => localStorage.getItem("ormavel.session.v1") ?? "")).toContain(`"command":"sh -c 'sleep 600; touch MARK'"`);
    const again = await harness.start({ folders, env, args: [`--serve=${app.port}`] });
    await page.goto(again.url);
    await expect.poll(() => paneIds(page)).toHaveLength(1);
    await waitForScreen(page, undefined, /sh -c 'sleep 600; touch MARK'/);
    // The check asks what runs once the pane has its session; the work poll asks again on its next turn.
    await afterNextLooks(page, 2);
    expect(await page.getByRole("dialog", { name: /Resume previous work|前回の作業を再開/ }).count()).toBe(0);
    await screenshot(page, "resume-daemon-kept.png");
  });

  it("tells a continued Claude Code about a newer terminal log, and types nothing once Claude Code has ended", async () => {
    const folders = await harness.folders();
    const env = await shellWithFakeClaude(folders);
    // The panes start in the home folder; its conversation last moved on in 2020, long before the log.
    const project = (await realpath(folders.env.HOME)).replace(/[^A-Za-z0-9]/g, "-");
    const transcripts = path.join(folders.env.HOME, ".claude", "projects", project);
    await mkdir(transcripts, { recursive: true });
    await writeFile(
      path.join(transcripts, "earlier.jsonl"),
      '{"type":"assistant","timestamp":"2020-01-02T03:04:05.000Z","message":{"content":"done"}}\n{"type":"summary"}\n',
    );
    const app = await harness.start({ folders, env });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page)).toHaveLength(1);

    // Claude Code is continued and quit again before the note is due: its shell gets nothing.
    const quitPane = await typeInFocused(page, "claude --continue");
    await waitForScreen(page, quitPane, /fake claude fake ready/);
    await afterNextLooks(page); // the work poll has seen it start
    await page.keyboard.press("Control+D");
    await waitForScreen(page, quitPane, /[$#]\s*$/);

    // One that keeps running gets the note, about 12 s after it started (after the other one's was due).
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const livePane = await typeInFocused(page, "claude --continue");
    await waitForScreen(page, livePane, /fake claude fake ready/);
    const inputs = async () => (await fakeClaudeLog(folders)).flatMap((entry) => (typeof entry.input === "string" ? [entry.input] : []));
    await expect.poll(inputs).toHaveLength(1);
    const [note] = await inputs();
    const match = /^前回の続きから始めます。1月2日 \d\d:04 以降のこのターミナルの記録が (.+\.log) にあります。末尾 400 行を読んで、どこまで進んでいたかを把握してから、次の作業に移ってください。読んだ内容の要約は出さなくて構いません。$/.exec(note);
    expect(match, note).not.toBeNull();
    expect(existsSync(match![1])).toBe(true);
    await screenshot(page, "freshness-note.png");

    expect(await screenOf(page, quitPane)).not.toContain("前回の続きから");
    expect(await inputs()).toHaveLength(1);
    expect(await quitConfirmed(page, app)).toBe(0);
  });
});
