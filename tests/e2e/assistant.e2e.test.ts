// The assistant as a user meets it: real zsh with the program's start-up files (command ends come
// from its marks), the fake AI server on 127.0.0.1 standing in for Ollama, stored before the page loads.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeAiServer } from "../support/fake_ai_server.mjs";
import { useHarness } from "./harness";
import { BASH, REPORTING_SHELLS, SH, shellEnv, type TestShell, ZSH } from "./shells";
import {
  focusedPaneId,
  paneIds,
  screenOf,
  screenshot,
  waitForScreen,
} from "./workspacePage";

const harness = useHarness();
const PROMPT = /\$\s*$/;

type FakeAi = Awaited<ReturnType<typeof startFakeAiServer>>;
let fake: FakeAi | undefined;
afterEach(async () => {
  await fake?.close();
  fake = undefined;
});

/** zsh (or the shell given) with a plain prompt, English, and the fake as Ollama (stored, then the page loads anew). */
async function start(prefs: Record<string, unknown> = {}, shell: TestShell = ZSH): Promise<{ page: Page; ai: FakeAi }> {
  const ai = (fake = await startFakeAiServer());
  const folders = await harness.folders();
  const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
  const page = await harness.open(app);
  await page.evaluate(
    ([url, more]) => {
      const stored = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1") ?? "{}");
      localStorage.setItem(
        "ormavel.app-prefs.v1",
        JSON.stringify({ ...stored, aiProvider: "ollama", ollamaBaseUrl: url, ollamaModel: "fake:1b", ...more }),
      );
      localStorage.setItem("ormavel.language.v1", "en");
    },
    [ai.url, prefs] as const,
  );
  await page.reload();
  await page.waitForFunction(() => window.__ORMAVEL_BRIDGE__ !== undefined);
  await expect.poll(() => focusedPaneId(page)).not.toBe("");
  await waitForScreen(page, await focusedPaneId(page), PROMPT);
  return { page, ai };
}

/** The fake's next Ollama answer: a command and its explanation, optionally late. */
function proposeNext(ai: FakeAi, command: string, explanation: string, delayMs = 0) {
  const text = JSON.stringify({ command, explanation });
  if (delayMs === 0) ai.script({ path: "/api/chat", shape: "ollama", text });
  else ai.script({ path: "/api/chat", shape: "ollama", text, delivery: "slow", pieces: 2, delayMs });
}

const chatRequests = (ai: FakeAi) => ai.requests().filter((r) => r.path === "/api/chat");
const userMessage = (body: string) => (JSON.parse(body).messages as { role: string; content: string }[]).at(-1)!.content;
const activeTestId = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute("data-testid") ?? "");
const cardCommand = (page: Page) => page.getByLabel("Generated command (editable)");

const literally = (text: string) => text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");

/** Runs a command in the pane that has the keyboard, and waits for its next prompt. */
async function runInPane(page: Page, command: string): Promise<string> {
  const pane = await focusedPaneId(page);
  await page.keyboard.type(command);
  await page.keyboard.press("Enter");
  await waitForScreen(page, pane, new RegExp(`${literally(command)}[\\s\\S]*\\$\\s*$`));
  return pane;
}

async function askInBar(page: Page, request: string) {
  await page.keyboard.press("Control+Alt+Shift+K");
  await expect.poll(() => activeTestId(page)).toBe("ai-input");
  await page.keyboard.type(request);
  await page.keyboard.press("Enter");
}

describe("the assistant bar", () => {
  it("proposes the fake's command, runs it in the pane it was asked from, holds a critical one until ticked, and explains a failure", async () => {
    const { page, ai } = await start();

    // The key takes the keyboard to the bar, whose examples narrow as the user types.
    await page.keyboard.press("Control+Alt+Shift+K");
    await expect.poll(() => activeTestId(page)).toBe("ai-input");
    await page.keyboard.type("git");
    await expect.poll(() => page.getByTestId("ai-suggestions").getByRole("button").allTextContents()).toContain("✦ Check git changes");
    expect(await page.getByTestId("ai-suggestions").getByRole("button", { name: "✦ List the files in this folder" }).count()).toBe(0);
    await screenshot(page, "assistant-bar-examples.png");
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");

    // A request: the card shows the command without its control characters; Ctrl+Enter runs it.
    proposeNext(ai, "echo ormavel-\u001b$((40+2))\r\u0015-ok", "Prints a greeting.");
    await askInBar(page, "greet me kindly");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("echo ormavel-$((40+2))-ok");
    expect(userMessage(chatRequests(ai).at(-1)!.body)).toBe("greet me kindly");
    await screenshot(page, "assistant-bar-card.png");
    await page.keyboard.press("Control+Enter");
    const [first] = await paneIds(page);
    await waitForScreen(page, first, /^ormavel-42-ok$/m);
    await expect.poll(() => page.getByTestId("ai-card").count()).toBe(0);

    // A saved recipe answers without the AI.
    const asked = chatRequests(ai).length;
    await askInBar(page, "ファイル一覧を見たい");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("ls -lah");
    await expect.poll(() => page.getByText("A saved recipe (no AI was used). Check it, then run it.").isVisible()).toBe(true);
    expect(chatRequests(ai).length).toBe(asked);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByTestId("ai-card").count()).toBe(0);

    // A critical proposal: neither Run nor Ctrl+Enter until the box is ticked.
    proposeNext(ai, "find / -maxdepth 0", "Lists the root.");
    await askInBar(page, "look at the top folder");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("find / -maxdepth 0");
    const run = page.getByRole("button", { name: /^Run/ });
    expect(await run.isDisabled()).toBe(true);
    await expect.poll(() => page.getByText(/^⛔ Dangerous：/).isVisible()).toBe(true);
    await page.keyboard.press("Control+Enter");
    await cardCommand(page).click();
    await page.keyboard.press("Control+Enter");
    await page.waitForTimeout(300);
    expect(await screenOf(page, first)).not.toContain("find /");
    await screenshot(page, "assistant-critical.png");
    await page.getByLabel("This action cannot be undone. I have reviewed it and will run it.").check();
    // Editing the command takes the tick away.
    await cardCommand(page).press("End");
    await cardCommand(page).press("Space");
    expect(await run.isDisabled()).toBe(true);
    await cardCommand(page).press("Backspace");
    await page.getByLabel("This action cannot be undone. I have reviewed it and will run it.").check();
    await run.click();
    await waitForScreen(page, first, /find \/ -maxdepth 0\s*\n\/\s*\n/);

    // Asked in the first pane, answered late after the user moved to a second: it runs in the first.
    await page.keyboard.press("Control+Shift+\\");
    await expect.poll(async () => (await paneIds(page)).length).toBe(2);
    const [, second] = await paneIds(page);
    await waitForScreen(page, second, PROMPT);
    await page.locator(`.pane-wrap[data-pane-id="${first}"] .xterm-screen`).click();
    await expect.poll(() => focusedPaneId(page)).toBe(first);
    proposeNext(ai, "echo late-$((6*7))", "Late answer.", 1500);
    await askInBar(page, "answer slowly");
    await page.locator(`.pane-wrap[data-pane-id="${second}"] .xterm-screen`).click();
    await expect.poll(() => focusedPaneId(page)).toBe(second);
    await expect.poll(() => cardCommand(page).inputValue()).toBe("echo late-$((6*7))");
    await page.getByRole("button", { name: /^Run/ }).click();
    await waitForScreen(page, first, /^late-42$/m);
    expect(await screenOf(page, second)).not.toContain("late");

    // A failed command shows the chip; its explanation gets the failure and shows the fix.
    await page.locator(`.pane-wrap[data-pane-id="${second}"] .xterm-screen`).click();
    await runInPane(page, "ls /ormavel-missing-dir");
    await expect.poll(() => page.getByTestId("ai-failure-chip").isVisible()).toBe(true);
    await screenshot(page, "assistant-failure-chip.png");
    proposeNext(ai, "mkdir /tmp/ormavel-missing-dir", "The folder does not exist.");
    await page.getByRole("button", { name: "✦ Why & how to fix" }).click();
    await expect.poll(() => cardCommand(page).inputValue()).toBe("mkdir /tmp/ormavel-missing-dir");
    expect(userMessage(chatRequests(ai).at(-1)!.body)).toContain("ls /ormavel-missing-dir");
    expect(await page.getByText("The folder does not exist.").isVisible()).toBe(true);
    expect(await page.getByTestId("ai-failure-chip").count()).toBe(0);
  });
});

describe.each(REPORTING_SHELLS)("Send to terminal types a command in and never runs any of it, with $name", (shell) => {
  it("leaves every line of a command on the prompt, and a critical one waits for its tick", async () => {
    const { page, ai } = await start({}, shell);
    const [pane] = await paneIds(page);
    const send = page.getByRole("button", { name: /^Send to terminal/ });
    const unrun = async (first: string, second: string, picture: string) => {
      await waitForScreen(page, pane, new RegExp(`^\\$ ${literally(first)}\\s*\\n${literally(second)}\\s*$`, "m"));
      await screenshot(page, picture);
      // Nothing ran: the line is dropped and the next command's answer is the only output.
      await page.locator(`.pane-wrap[data-pane-id="${pane}"] .xterm-screen`).click();
      await page.keyboard.press("Control+C");
      await runInPane(page, "echo next-$((7*7))");
      await waitForScreen(page, pane, /^next-49$/m);
    };

    proposeNext(ai, "echo first-$((6*7))\necho second-$((7*7))", "Two greetings.");
    await askInBar(page, "two greetings");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("echo first-$((6*7))\necho second-$((7*7))");
    await send.click();
    await unrun("echo first-$((6*7))", "echo second-$((7*7))", `assistant-insert-lines-${shell.name}.png`);

    proposeNext(ai, "cd /\nfind / -maxdepth 0", "Lists the root.");
    await askInBar(page, "look at the top folder");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("cd /\nfind / -maxdepth 0");
    expect(await send.isDisabled()).toBe(true);
    await page.getByLabel("This action cannot be undone. I have reviewed it and will run it.").check();
    await send.click();
    await unrun("cd /", "find / -maxdepth 0", `assistant-insert-critical-${shell.name}.png`);

    expect(await screenOf(page, pane)).not.toMatch(/^(first-42|second-49|\/)$/m);
  });
});

describe.each([ZSH, BASH, SH])("a command for a pane whose shell runs a program, with $name", (shell) => {
  it("asks first; Cancel leaves the program running, Stop and run interrupts it and runs the command", async () => {
    const { page, ai } = await start({}, shell);
    const [pane] = await paneIds(page);
    const question = page.getByRole("alertdialog", { name: "A command is still running" });
    await page.keyboard.type("sleep 100");
    await page.keyboard.press("Enter");
    // sh marks nothing: only the terminal's foreground tells that sleep runs.
    await expect.poll(() => page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);

    proposeNext(ai, "echo ran-$((6*7))", "Prints a number.");
    await askInBar(page, "print a number");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("echo ran-$((6*7))");
    await page.keyboard.press("Control+Enter");
    await question.waitFor();
    await screenshot(page, `assistant-busy-${shell.name}.png`);
    await page.getByRole("button", { name: "Cancel" }).click();
    await question.waitFor({ state: "detached" });
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<number[]>("pty_busy_ids"))).toHaveLength(1);
    expect(await screenOf(page, pane)).not.toMatch(/^ran-42$/m);

    proposeNext(ai, "echo ran-$((6*7))", "Prints a number.");
    await askInBar(page, "print a number again");
    await expect.poll(() => cardCommand(page).inputValue()).toBe("echo ran-$((6*7))");
    await page.keyboard.press("Control+Enter");
    await question.waitFor();
    await page.getByRole("button", { name: "Stop and run" }).click();
    await waitForScreen(page, pane, /^ran-42$/m);
    // The cancelled one never ran, not even late.
    expect((await screenOf(page, pane)).match(/^ran-42$/gm)).toHaveLength(1);
  });
});

describe("the assistant palette", () => {
  it("opens on the key or the title bar button with focus in its input, closes on Escape, and after explaining a failure reopens empty", async () => {
    const { page, ai } = await start({ aiInputMode: "palette" });
    expect(await page.getByTestId("ai-bar").count()).toBe(0);
    await page.keyboard.press("Control+Alt+Shift+K");
    await expect.poll(() => activeTestId(page)).toBe("ai-input");
    expect(await page.getByTestId("ai-palette").isVisible()).toBe(true);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByTestId("ai-palette").count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).not.toBe("");

    await runInPane(page, "ls /ormavel-missing-dir");
    const toast = page.getByRole("button", { name: "✦ Explain the last error" });
    await expect.poll(() => toast.isVisible()).toBe(true);
    proposeNext(ai, "mkdir /tmp/ormavel-missing-dir", "The folder does not exist.");
    await toast.click();
    await expect.poll(() => cardCommand(page).inputValue()).toBe("mkdir /tmp/ormavel-missing-dir");
    await screenshot(page, "assistant-palette-explain.png");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByTestId("ai-palette").count()).toBe(0);

    await page.keyboard.press("Control+Alt+Shift+K");
    await expect.poll(() => activeTestId(page)).toBe("ai-input");
    expect(await page.getByTestId("ai-card").count()).toBe(0);
    expect(await page.getByTestId("ai-input").inputValue()).toBe("");
    expect(await page.getByTestId("ai-suggestions").isVisible()).toBe(true);
    await screenshot(page, "assistant-palette-open.png");

    // The title bar's AI button opens it too.
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByTestId("ai-palette").count()).toBe(0);
    await page.getByRole("button", { name: "✦ AI" }).click();
    await expect.poll(() => activeTestId(page)).toBe("ai-input");
  });
});
