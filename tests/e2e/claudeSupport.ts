// The stand-in "claude" built beside the program, on the PATH of a test's shells.
import { existsSync } from "node:fs";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { programPath, type RunningApp, type UserFolders } from "./harness";

/** The folder holding the compiled fake "claude" of the program's build. */
export function fakeClaudeDir(): string {
  const dir = path.resolve(path.dirname(programPath()), "../claude/fakebin");
  if (!existsSync(path.join(dir, "claude"))) throw new Error(`no fake claude in ${dir}: build the fake_claude target`);
  return dir;
}

/** sh as the panes' shell with the fake first on PATH (a login shell's profile sets PATH anew). */
export async function shellWithFakeClaude(folders: UserFolders): Promise<Record<string, string>> {
  const dir = fakeClaudeDir();
  await writeFile(path.join(folders.env.HOME, ".profile"), `PATH='${dir}':"$PATH"; export PATH\n`);
  return { SHELL: "/bin/sh", PATH: `${dir}:${process.env.PATH}` };
}

/** What each run of the fake recorded: its arguments, then its input lines. */
export async function fakeClaudeLog(folders: UserFolders): Promise<Record<string, unknown>[]> {
  const text = await readFile(path.join(folders.env.HOME, "fake-claude.log"), "utf8").catch(() => "");
  return text
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line) as Record<string, unknown>);
}

/** Quits as a user does while programs run: the exit request, then Quit in the page's question. */
export async function quitConfirmed(page: Page, app: RunningApp): Promise<number | null> {
  process.kill(app.child.pid!, "SIGTERM");
  await page.locator(".confirm-dialog .confirm-ok").click();
  return app.waitForExit();
}
