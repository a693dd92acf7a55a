import { writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { launchBrowser, useHarness } from "./harness";
import { focusedPaneId, openInEnglish, paneIds, screenOf, screenshot, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("the first-run wizard", () => {
  it("shows on a first start, is dismissed by Escape before any other key handling, and stays away after a reload", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const browser = await launchBrowser({ firstRun: true });
    try {
      const context = await browser.newContext({ locale: "en-US" });
      await context.addInitScript(() => {
        if (localStorage.getItem("ormavel.language.v1") === null) localStorage.setItem("ormavel.language.v1", "en");
      });
      const page = await context.newPage();
      await page.setViewportSize({ width: 1100, height: 700 });
      await page.goto(app.pageUrl());
      const wizard = page.getByTestId("onboarding");
      await expect.poll(() => wizard.isVisible()).toBe(true);
      expect(await wizard.locator("[data-step]").getAttribute("data-step")).toBe("0");
      expect(await wizard.innerText()).toContain("Welcome to Ormavel");
      await screenshot(page, "onboarding-welcome.png");

      // The second step asks for a local AI; without the native command it reads as not found.
      await wizard.getByRole("button", { name: "Get started" }).click();
      await expect.poll(() => wizard.getByTestId("local-ai-status").innerText()).toMatch(/^No local AI found/);
      await wizard.getByRole("button", { name: /Advanced: use a Claude API key/ }).click();
      await screenshot(page, "onboarding-connect.png");
      // Until the key store exists, saving says why it failed, and the key shows nowhere.
      const card = wizard.getByTestId("claude-card");
      await card.getByLabel("Claude API key").fill("sk-ant-e2e-secret");
      await card.getByRole("button", { name: "Save" }).click();
      await expect.poll(() => card.locator(".onboarding-key-message").innerText()).not.toBe("");
      expect(await card.locator("h2").innerText()).not.toContain("✓");
      expect(await page.locator("body").innerText()).not.toContain("sk-ant-e2e-secret");
      await screenshot(page, "onboarding-key-failed.png");

      // Escape with the settings dialog's key (Ctrl+Shift+,) unused: the wizard closes and nothing else opens.
      await page.keyboard.press("Escape");
      await expect.poll(() => wizard.count()).toBe(0);
      expect(await page.evaluate(() => localStorage.getItem("ormavel.onboarding-seen.v1"))).toBe("1");
      await expect.poll(() => paneIds(page)).toHaveLength(1);

      await page.reload();
      await expect.poll(() => focusedPaneId(page)).not.toBe("");
      expect(await page.getByTestId("onboarding").count()).toBe(0);
    } finally {
      await browser.close();
    }
  });

  it.each(["/bin/bash", "/usr/bin/zsh"])("holds the keyboard while it shows, so typing never reaches the %s behind it", async (shell) => {
    const folders = await harness.folders();
    await writeFile(path.join(folders.env.HOME, ".zshrc"), "PROMPT='$ '\n");
    const app = await harness.start({ folders, env: { SHELL: shell } });
    const browser = await launchBrowser({ firstRun: true });
    try {
      const page = await openInEnglish(browser, app);
      const [pane] = await paneIds(page);
      // The shell is up, so its terminal has had every chance to take the keyboard.
      await waitForScreen(page, pane, /[$#]\s*$/);
      const inWizard = () => page.evaluate(() => document.querySelector('[data-testid="onboarding"]')?.contains(document.activeElement) === true);
      await expect.poll(inWizard).toBe(true);

      await page.keyboard.type("echo WIZARD_TYPED");
      await page.keyboard.press("Enter");
      expect(await inWizard()).toBe(true);
      await page.getByTestId("onboarding").getByRole("button", { name: "Skip", exact: true }).click();

      // Once the wizard is gone the pane takes typing; what was typed before never reached it.
      await expect.poll(() => focusedPaneId(page)).toBe(pane);
      await page.keyboard.type("echo AFTER-$((40 + 2))");
      await page.keyboard.press("Enter");
      await waitForScreen(page, pane, /^AFTER-42$/m);
      expect(await screenOf(page, pane)).not.toContain("WIZARD_TYPED");
    } finally {
      await browser.close();
    }
  });
});
