// The guide started from the assistant bar, with the fake AI server as Ollama and the command ends
// that zsh and bash report ending each step; and the AI tab saving the Claude key into a private keyring.
import { execFileSync } from "node:child_process";
import type { Locator, Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeAiServer } from "../support/fake_ai_server.mjs";
import { startPrivateKeyring } from "../support/private_keyring.mjs";
import { useHarness, type RunningApp } from "./harness";
import { REPORTING_SHELLS, shellEnv } from "./shells";
import { focusedPaneId, paneIds, screenOf, screenshot, waitForScreen } from "./workspacePage";

const harness = useHarness();
const PROMPT = /^\$\s*$/m;

let cleanup: (() => Promise<void> | void)[] = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

/** The page in English, past the first-run wizard, with these preferences stored before it loads. */
async function englishPage(app: RunningApp, prefs: Record<string, string>): Promise<Page> {
  const context = await (await harness.browser()).newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } });
  await context.addInitScript((stored) => {
    localStorage.setItem("ormavel.language.v1", "en");
    localStorage.setItem("ormavel.onboarding-seen.v1", "1");
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify(stored));
  }, prefs);
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  return page;
}

const planReply = (message: string, ...commands: string[]) =>
  JSON.stringify({ steps: commands.map((command) => ({ command, explanation: `Run ${command}` })), done: false, message });

const statuses = (panel: Locator) => panel.locator(".guide-step").evaluateAll((els) => els.map((el) => el.getAttribute("data-status")));
const activeElement = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute("data-testid") ?? document.activeElement?.tagName);

describe.each(REPORTING_SHELLS)("the guide in $name", (shell) => {
  it("plans a goal, ends each step on the real command end in the pane where Run was pressed, and rethinks from what happened", async () => {
    const fake = await startFakeAiServer();
    cleanup.push(() => fake.close());
    const folders = await harness.folders();
    const app = await harness.start({ folders, env: await shellEnv(folders, shell) });
    const page = await englishPage(app, { aiProvider: "ollama", ollamaBaseUrl: fake.url });
    const [first] = await paneIds(page);
    await waitForScreen(page, first, PROMPT);
    const chats = () => fake.requests().filter((r) => r.path === "/api/chat");
    const lastUserText = () => JSON.parse(chats().at(-1)!.body).messages[1].content as string;

    fake.setText(planReply("Two commands", "true", "false"));
    await page.keyboard.press("Control+Alt+Shift+K");
    await expect.poll(() => activeElement(page)).toBe("ai-input");
    await page.keyboard.type("run true, then false");
    await page.locator(".ai-bar button", { hasText: /^Guide$/ }).click();

    const panel = page.locator("[data-testid=guide-panel]");
    await expect.poll(() => statuses(panel)).toEqual(["pending", "pending"]);
    expect(lastUserText()).toContain("run true, then false");
    expect(await panel.locator(".guide-goal").innerText()).toBe("run true, then false");
    expect(await panel.locator(".guide-message").innerText()).toBe("Two commands");
    const run = panel.getByRole("button", { name: "Run this step", exact: true });
    await run.click();
    await expect.poll(() => statuses(panel)).toEqual(["done", "pending"]);
    // The step ends from the parsed output; the screen shows it on its next frame.
    await waitForScreen(page, first, /^\$ true\s*$/m);

    // A second pane becomes the active one: the next step runs there and waits for its end there.
    await page.keyboard.press("Control+Shift+Backslash");
    await expect.poll(() => paneIds(page)).toHaveLength(2);
    const second = await focusedPaneId(page);
    expect(second).not.toBe(first);
    await waitForScreen(page, second, PROMPT);
    await run.click();
    await expect.poll(() => statuses(panel)).toEqual(["done", "failed"]);
    await waitForScreen(page, second, /^\$ false\s*$/m);
    expect(await screenOf(page, first)).not.toContain("false");
    expect(await panel.locator(".guide-foot p").innerText()).toBe("Some steps failed. Use “Let AI fix it” to recover.");
    await screenshot(page, `guide-failed-step-${shell.name}.png`);

    fake.setText(planReply("Fixed", "echo fixed"));
    const asked = chats().length;
    await panel.getByRole("button", { name: "Let AI fix it", exact: true }).click();
    await expect.poll(() => chats().length).toBe(asked + 1);
    expect(lastUserText()).toContain(
      "1) コマンド: true\n結果: 成功（終了コード 0）\n出力: （なし）\n\n2) コマンド: false\n結果: 失敗（終了コード 1）\n出力: （なし）",
    );
    await expect.poll(() => statuses(panel)).toEqual(["done", "failed", "pending"]);
    expect(await panel.locator(".guide-step-current textarea").inputValue()).toBe("echo fixed");
    await screenshot(page, `guide-rethought-${shell.name}.png`);

    await panel.getByRole("button", { name: "Finish", exact: true }).first().click();
    await expect.poll(() => panel.count()).toBe(0);

    // The Claude Code guide from the list of things to do: no AI, and its installer is flagged before anything runs.
    const before = fake.requests().length;
    await page.locator(".ai-bar button", { hasText: /^Things you can do$/ }).click();
    await page.getByRole("button", { name: "★ Get started with Claude Code" }).click();
    await expect.poll(() => statuses(panel)).toEqual(["pending", "pending", "pending"]);
    expect(await panel.locator(".guide-step-current textarea").inputValue()).toBe("curl -fsSL https://claude.ai/install.sh | bash");
    expect(await panel.locator(".guide-danger").innerText()).toBe("⚠️ Caution Running a downloaded script directly. Please review the command.");
    await screenshot(page, `guide-claude-code-${shell.name}.png`);
    await panel.getByRole("button", { name: "Skip", exact: true }).click();
    await run.click();
    // Not installed here: the shell's own exit code marks the check failed, and no AI is offered to fix it.
    await expect.poll(() => statuses(panel)).toEqual(["skipped", "failed", "pending"]);
    expect(await panel.getByRole("button", { name: "Let AI fix it" }).count()).toBe(0);
    expect(fake.requests().length).toBe(before);
  });
});

describe("the AI tab", () => {
  it("saves the Claude key as typed into the keyring, marks it saved, and keeps it out of the page", async () => {
    const KEY = "sk-ant-TYPED-e2e-5f3a";
    const keyring = await startPrivateKeyring();
    cleanup.push(() => keyring.stop());
    const app = await harness.start({ env: { ...keyring.env, SHELL: "/bin/sh" } });
    const page = await englishPage(app, {});
    await waitForScreen(page, (await paneIds(page))[0], /[$#]\s*$/);

    await page.keyboard.press("Control+Shift+Comma");
    await page.locator('.settings-tab[data-tab="ai"]').click();
    await page.locator('select[aria-label="Backend"]').selectOption("claude");
    const field = page.locator('input[aria-label="API key"]');
    await field.click();
    await page.keyboard.type(KEY);
    await page.getByRole("button", { name: "Save", exact: true }).click();

    await expect.poll(() => page.locator(".settings-ai-note").innerText()).toBe("Saved");
    expect(await page.locator(".settings-row-label", { hasText: "API key" }).innerText()).toBe("API key (saved)");
    expect(await field.inputValue()).toBe("");
    expect(await field.getAttribute("placeholder")).toBe("•••••• (enter only to change)");
    expect(await page.evaluate(() => window.__ORMAVEL_BRIDGE__.invoke<boolean>("has_claude_key"))).toBe(true);
    const lookUp = execFileSync("secret-tool", ["lookup", "service", "com.ormavel.mac", "account", "claude_api_key"], {
      env: { ...process.env, ...keyring.env },
    }).toString();
    expect(lookUp).toBe(KEY);
    const pageHolds = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }) + document.documentElement.outerHTML);
    expect(pageHolds).not.toContain("TYPED");
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("ormavel.app-prefs.v1")))!).aiProvider).toBe("claude");
    await screenshot(page, "ai-tab-key-saved.png");

    // The welcome guide again, in place of the settings.
    await page.getByRole("button", { name: "Show", exact: true }).click();
    await expect.poll(() => page.locator("[data-testid=onboarding]").count()).toBe(1);
    expect(await page.locator(".settings-layer").count()).toBe(0);
    // Its last page leads into the Claude Code guide.
    await page.getByRole("button", { name: "Get started", exact: true }).click();
    await page.getByRole("button", { name: "Next", exact: true }).click();
    await page.getByRole("button", { name: "Get started with Claude Code", exact: true }).click();
    await expect.poll(() => page.locator("[data-testid=guide-panel] .guide-step").count()).toBe(3);
    expect(await page.locator("[data-testid=onboarding]").count()).toBe(0);
  });
});
