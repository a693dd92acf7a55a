// Reading and typing in the workspace page's panes, for end-to-end tests.
import { mkdir, readdir, readFile } from "node:fs/promises";
import path from "node:path";
import type { Browser, Page } from "playwright-core";
import { expect } from "vitest";
import { resultsDir, type Harness, type RunningApp, type StartOptions } from "./harness";

export const panes = (page: Page) => page.locator(".pane-slot:visible .pane-wrap");

/**
 * The app's page in English (1100 × 700) in a fresh context of the browser, with these local-storage
 * items set before its scripts run, once its first pane is there.
 */
export async function openInEnglish(browser: Browser, app: RunningApp, storage: Record<string, string> = {}): Promise<Page> {
  const context = await browser.newContext({ locale: "en-US", viewport: { width: 1100, height: 700 } });
  await context.addInitScript((items) => {
    for (const [key, value] of Object.entries(items)) if (localStorage.getItem(key) === null) localStorage.setItem(key, value);
  }, { "ormavel.language.v1": "en", ...storage });
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page), { timeout: 15_000 }).toHaveLength(1);
  return page;
}

/** The text a pane's terminal shows, row by row (the only pane when none is named). */
export const screenOf = (page: Page, paneId?: string) =>
  page.locator(paneId === undefined ? ".pane-wrap .xterm-rows" : `.pane-wrap[data-pane-id="${paneId}"] .xterm-rows`).innerText();

export async function paneIds(page: Page): Promise<string[]> {
  return panes(page).evaluateAll((els) => els.map((el) => el.getAttribute("data-pane-id")!));
}

/** Sends an event through the core to the page's listeners, as the native side would. */
export const emit = (page: Page, event: string, payload: unknown) =>
  page.evaluate(([e, p]) => window.__ORMAVEL_BRIDGE__.emitEvent(e as string, p), [event, payload] as const);

/** The index of the selected tab in the tab strip. */
export const activeTab = (page: Page) =>
  page.evaluate(() => Array.from(document.querySelectorAll('.tab-strip [role="tab"]')).findIndex((t) => t.getAttribute("aria-selected") === "true"));

/** The pane whose terminal has the keyboard (its input area is the page's focused element); "" for none. */
export async function focusedPaneId(page: Page): Promise<string> {
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (!focused?.classList.contains("xterm-helper-textarea")) return "";
    return focused.closest(".pane-wrap")?.getAttribute("data-pane-id") ?? "";
  });
}

/** The pane the workspace shows as focused. */
export async function highlightedPaneId(page: Page): Promise<string> {
  return page.locator(".terminal-pane-focused").evaluate((el) => el.closest(".pane-wrap")!.getAttribute("data-pane-id")!);
}

/** Waits until a pane's screen matches, and returns that screen. */
export async function waitForScreen(page: Page, paneId: string | undefined, pattern: RegExp): Promise<string> {
  let last = "";
  await expect
    .poll(async () => (last = await screenOf(page, paneId)))
    .toMatch(pattern);
  return last;
}

export async function screenshot(page: Page, name: string): Promise<void> {
  await mkdir(resultsDir, { recursive: true });
  await page.screenshot({ path: path.join(resultsDir, name) });
}

/** Types a command into the pane that has the keyboard once its shell has printed a prompt. */
export async function typeInFocused(page: Page, text: string): Promise<string> {
  await expect.poll(() => focusedPaneId(page)).not.toBe("");
  const id = await focusedPaneId(page);
  await waitForScreen(page, id, /[$#]\s*$/);
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
  return id;
}

/** The program's direct children: the shells of its panes. */
export async function shellPids(app: RunningApp): Promise<number[]> {
  const pids: number[] = [];
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, "utf8").catch(() => "");
    const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    if (ppid === app.child.pid) pids.push(Number(name));
  }
  return pids.sort((a, b) => a - b);
}

/** Turns on "keep terminals running" as the settings dialog stores it, and reloads into one pane hosted by ormaveld. */
export async function keepTerminalsRunning(page: Page): Promise<void> {
  await page.evaluate(() => {
    const prefs = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1")!);
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ ...prefs, persistentTerminals: true }));
  });
  await page.reload();
  await expect.poll(() => paneIds(page)).toHaveLength(1);
}

/** Adds a profile like the first that starts in the folder, and loads the page again to take it. */
export async function addProfileStartingIn(page: Page, name: string, folder: string): Promise<void> {
  await expect.poll(() => page.evaluate(() => localStorage.getItem("ormavel.profiles.v1"))).not.toBeNull();
  await page.evaluate(([name, folder]) => {
    const store = JSON.parse(localStorage.getItem("ormavel.profiles.v1")!);
    store.profiles.push({ ...store.profiles[0], id: name.toLowerCase(), name, settings: { ...store.profiles[0].settings, cwd: folder } });
    localStorage.setItem("ormavel.profiles.v1", JSON.stringify(store));
  }, [name, folder] as const);
  await page.reload();
}

/** Starts the program with sh panes (more options as given), opens its page and turns on keeping terminals running. */
export async function startKeepingTerminals(harness: Harness, options: Omit<StartOptions, "folders"> = {}) {
  const folders = await harness.folders();
  const env = { SHELL: "/bin/sh", ...options.env };
  const app = await harness.start({ ...options, folders, env });
  const page = await harness.open(app);
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  await keepTerminalsRunning(page);
  return { folders, env, app, page };
}


/** Whether a process runs with exactly these arguments. */
export async function programRunning(argv: string[]): Promise<boolean> {
  const wanted = `${argv.join("\0")}\0`;
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    if ((await readFile(`/proc/${name}/cmdline`, "utf8").catch(() => "")) === wanted) return true;
  }
  return false;
}
