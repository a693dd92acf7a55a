import { execFile } from "node:child_process";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { programPath, useHarness, type UserFolders } from "./harness";
import { activeTab, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const run = promisify(execFile);
const harness = useHarness();
const BASH = { SHELL: "/bin/bash" };

/** A later `ormavel --serve=0 --open-dir FOLDER` on the same user folders, started in cwd and run to its end. */
async function launchAgain(folders: UserFolders, folder: string, cwd: string): Promise<{ code: number; stdout: string; stderr: string }> {
  try {
    const { stdout, stderr } = await run(programPath(), ["--serve=0", "--open-dir", folder], {
      cwd,
      env: { ...process.env, ...folders.env, ...BASH },
      timeout: 60_000,
    });
    return { code: 0, stdout, stderr };
  } catch (error) {
    const failed = error as { code?: number; killed?: boolean; stdout: string; stderr: string };
    expect(failed.killed, "the later launch kept running").toBeFalsy();
    return { code: failed.code ?? -1, stdout: failed.stdout, stderr: failed.stderr };
  }
}

async function projectFolder(folders: UserFolders): Promise<string> {
  const project = path.join(folders.env.HOME, "handed over dir");
  await mkdir(project);
  return project;
}

describe("a later --serve on the same user folders", () => {
  it("hands its --open-dir to the running server, whose page opens it as a new tab, and ends with the running address", async () => {
    const folders = await harness.folders();
    const project = await projectFolder(folders);
    const app = await harness.start({ folders, env: BASH });
    const page = await harness.open(app);
    await expect.poll(() => page.locator(".tab").count()).toBe(1);

    const later = await launchAgain(folders, project, folders.env.HOME);
    expect(later.code, later.stderr).toBe(0);
    expect(later.stdout).toContain(app.url);
    expect(later.stdout).not.toMatch(/^\[ormavel\] serving /m);

    await expect.poll(() => page.locator(".tab").count()).toBe(2);
    await expect.poll(() => activeTab(page)).toBe(1);
    const pane = await typeInFocused(page, "pwd");
    await waitForScreen(page, pane, /^.*\/handed over dir$/m);
    await screenshot(page, "serve-handover-tab.png");
    expect(app.running).toBe(true);
  });

  it("keeps the folder for the next page when no page is open, a relative one taken from where the launch started", async () => {
    const folders = await harness.folders();
    const project = await projectFolder(folders);
    const app = await harness.start({ folders, env: BASH });

    const later = await launchAgain(folders, ".", project);
    expect(later.code, later.stderr).toBe(0);
    expect(later.stdout).toContain(app.url);

    const page = await harness.open(app);
    await expect.poll(() => page.locator(".tab").count()).toBe(2);
    const pane = await typeInFocused(page, "pwd");
    await waitForScreen(page, pane, /^.*\/handed over dir$/m);
  });

  it("hands over to the run that took the place of one that restarted itself", async () => {
    const folders = await harness.folders();
    const project = await projectFolder(folders);
    const app = await harness.start({ folders, env: BASH });
    const page = await harness.open(app);
    await page.evaluate(() => window.__ORMAVEL_BRIDGE__.restartApp());
    const again = await app.afterRestart();

    const later = await launchAgain(folders, project, folders.env.HOME);
    expect(later.code, later.stderr).toBe(0);
    expect(later.stdout).toContain(again.url);
    await expect.poll(() => page.locator(".tab").count()).toBe(2);
  });

  it("still starts a server of its own on other user folders sharing the runtime folder", async () => {
    const first = await harness.start({ env: BASH });
    const second = await harness.start({ env: { ...BASH, XDG_RUNTIME_DIR: first.folders.env.XDG_RUNTIME_DIR } });
    expect(second.port).not.toBe(first.port);
    expect(first.running && second.running).toBe(true);
  });
});
