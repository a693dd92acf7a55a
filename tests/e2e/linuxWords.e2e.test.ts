// What a new user on Debian meets: the page speaks of this computer and its keys, the terminal uses
// an installed font, the default profile has an English name, and the AI hears which system and
// shell it serves.
import { readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeAiServer } from "../support/fake_ai_server.mjs";
import { useHarness } from "./harness";
import { focusedPaneId, paneIds, screenshot, waitForScreen } from "./workspacePage";

const harness = useHarness();
const WAIT = { timeout: 15_000 };
const MAC_WORDS = /\bMac\b|Finder|⌘|⌥|既定/;

let closeFake: (() => Promise<void>) | undefined;
afterEach(async () => {
  await closeFake?.();
  closeFake = undefined;
});

async function englishPage(app: { pageUrl(): string }, prefs: Record<string, unknown> = {}): Promise<Page> {
  const context = await (await harness.browser()).newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } });
  await context.addInitScript((more) => {
    localStorage.setItem("ormavel.language.v1", "en");
    localStorage.setItem("ormavel.onboarding-seen.v1", "1");
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify(more));
  }, prefs);
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page), WAIT).toHaveLength(1);
  return page;
}

/** Every text the user can read or hover over: the visible text, tooltips, labels and field values. */
const readableTexts = (page: Page) =>
  page.evaluate(() => {
    const texts = [document.body.innerText];
    for (const el of document.querySelectorAll("*")) {
      for (const attribute of ["title", "aria-label", "placeholder", "label"]) {
        const value = el.getAttribute(attribute);
        if (value) texts.push(value);
      }
      if (el instanceof HTMLInputElement || el instanceof HTMLSelectElement) texts.push(el.value);
    }
    return texts.join("\n");
  });

const terminalFont = (page: Page) => page.evaluate(() => getComputedStyle(document.querySelector(".xterm-rows")!).fontFamily);

const macWordsIn = (text: string) => text.split("\n").filter((line) => MAC_WORDS.test(line));

describe("Linux words on the English page", () => {
  it("names no Mac, Finder, Mac key glyph or Japanese default name on any settings tab, and the terminal uses DejaVu Sans Mono", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const page = await englishPage(app);

    await page.locator(".titlebar .profile-picker").click();
    await expect.poll(() => page.locator(".profile-picker-option .profile-picker-name").allInnerTexts()).toEqual(["Default"]);
    expect(macWordsIn(await readableTexts(page))).toEqual([]);
    await page.keyboard.press("Escape");

    await page.keyboard.press("Control+Shift+Comma");
    await expect.poll(() => page.locator(".settings-tab").count()).toBeGreaterThan(5);
    const tabs = await page.locator(".settings-tab").evaluateAll((els) => els.map((el) => el.getAttribute("data-tab")!));
    for (const tab of tabs) {
      await page.locator(`.settings-tab[data-tab="${tab}"]`).click();
      await expect.poll(() => page.locator(".settings-body").getAttribute("data-open-tab")).toBe(tab);
      expect(macWordsIn(await readableTexts(page)), tab).toEqual([]);
    }
    await page.locator('.settings-tab[data-tab="logs"]').click();
    await expect.poll(() => page.getByRole("button", { name: "Show in the file manager" }).count()).toBe(1);
    await page.locator('.settings-tab[data-tab="ai"]').click();
    await expect.poll(() => page.getByText(/Your audio never leaves this computer\.$/).count()).toBe(1);
    await page.locator('.settings-tab[data-tab="profile"]').click();
    expect(await page.locator('input[aria-label="Name"]').inputValue()).toBe("Default");
    expect(await page.locator(".settings-profile-name").innerText()).toBe("Default");
    await page.locator('.settings-tab[data-tab="text"]').click();
    expect(await page.locator('select[aria-label="Font"] option:checked').innerText()).toBe("DejaVu Sans Mono");
    await screenshot(page, "linux-words-text-tab.png");
    await page.keyboard.press("Escape");

    // The terminal draws with the installed family, not a stand-in for a missing one.
    expect(await terminalFont(page)).toMatch(/^"?DejaVu Sans Mono"?,/);
  });

  it("keeps a name the user gave the first profile, and reads a stored Menlo as the default font", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const context = await (await harness.browser()).newContext({ locale: "en-US" });
    await context.addInitScript(() => {
      localStorage.setItem("ormavel.language.v1", "en");
      localStorage.setItem("ormavel.onboarding-seen.v1", "1");
      const settings = { fontFamily: 'Menlo, "SF Mono", "JetBrains Mono", "Hack Nerd Font", monospace' };
      const profiles = [{ id: "p1", name: "既定のまま", createdAt: 1, settings }];
      if (!localStorage.getItem("ormavel.profiles.v1")) localStorage.setItem("ormavel.profiles.v1", JSON.stringify({ profiles, activeId: "p1" }));
    });
    const page = await context.newPage();
    await page.goto(app.pageUrl());
    await expect.poll(() => paneIds(page), WAIT).toHaveLength(1);
    await expect.poll(() => page.locator(".titlebar .profile-picker .profile-picker-name").innerText()).toBe("既定のまま");
    expect(await terminalFont(page)).toMatch(/^"?DejaVu Sans Mono"?,/);
  });
});

describe("the AI hears this system", () => {
  it("sends a prompt naming Debian and the user's bash", async () => {
    const fake = await startFakeAiServer();
    closeFake = () => fake.close();
    const app = await harness.start({ env: { SHELL: "/bin/bash" } });
    const page = await englishPage(app, { aiProvider: "ollama", ollamaBaseUrl: fake.url, ollamaModel: "fake:1b" });
    await waitForScreen(page, await focusedPaneId(page), /[$#]\s*$/);
    fake.script({ path: "/api/chat", shape: "ollama", text: JSON.stringify({ command: "uname -a", explanation: "Shows the system." }) });

    await page.keyboard.press("Control+Alt+Shift+K");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("data-testid") ?? "")).toBe("ai-input");
    await page.keyboard.type("which system is this");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByLabel("Generated command (editable)").inputValue(), WAIT).toBe("uname -a");

    const pretty = /^PRETTY_NAME="?([^"\n]*)"?$/m.exec(readFileSync("/etc/os-release", "utf8"))![1];
    expect(pretty).toMatch(/^Debian/);
    const chat = fake.requests().filter((r) => r.path === "/api/chat").at(-1)!;
    const system = (JSON.parse(chat.body).messages as { role: string; content: string }[])[0];
    expect(system.role).toBe("system");
    expect(system.content.startsWith(`あなたは ${pretty} の bash ターミナルを使うエンジニアのアシスタントです。\n`)).toBe(true);
    expect(system.content).not.toMatch(/macOS|zsh/);
  });
});
