// Output to the screen and keystroke-to-screen latency of the real program's page (ormavel --serve)
// in headless Chromium, beside xterm.js alone and a minimal node-pty + ws terminal, in one run.
// It prints figures; a run that never shows its marker, or whose screen does not end with the
// output's last lines, is printed as invalid instead of as a rate. Run it with scripts/bench.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { it } from "vitest";
import {
  CHROMIUM_ARGS,
  daemonPid,
  programPath,
  repoRoot,
  seedOnboardingSeen,
  startApp,
  stopDaemon,
  type RunningApp,
} from "../../tests/e2e/harness";
import { CdpBrowser, type CdpPage } from "./cdpPage";
import { lsListing, wholeLines } from "./lsListing";
import { installProbe, type ProbeResult } from "./screenProbe";

const MB = 1e6;
const DATA_BYTES = 50 * MB;
const ROUNDS = 7;
const KEYS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
const KEY_GAP_MS = 50;
const KEY_TIMEOUT_MS = 15_000;
const KEYS_TIMEOUT_MS = 120_000;
const CAT_TIMEOUT_MS = 120_000;
const PROMPT_TIMEOUT_MS = 30_000;
const SHELL = "/bin/sh";
const VIEWPORT = { width: 1280, height: 800 };
const PANE_COUNTS = [1, 4, 16];
const buildDir = path.join(repoRoot, process.env.BENCH_BUILD || "build-bench");

/** MB/s of the file's bytes, or why the run does not count. */
type Rate = { mbps: number } | { invalid: string };

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const paneSelector = (id: string) => `.pane-wrap[data-pane-id="${id}"]`;

// ---- reading figures ----

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Nearest-rank percentile. */
function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1))];
}

/** Whether the screen above the marker ends with the output's last characters (blanks and wrapping aside). */
function tailShown(before: string, data: Buffer): boolean {
  const seen = before.replace(/\s+/g, "");
  const want = data.subarray(Math.max(0, data.length - 8192)).toString("latin1").replace(/\s+/g, "");
  const n = Math.min(100, seen.length, want.length);
  return n >= 20 && seen.endsWith(want.slice(-n));
}

function rateOf(result: ProbeResult, bytes: number, data: Buffer): Rate {
  if ("error" in result) return { invalid: result.error };
  if (!tailShown(result.before, data)) return { invalid: "the screen above the marker is not the end of the output" };
  return { mbps: bytes / MB / ((result.end - result.start) / 1000) };
}

const valid = (rates: Rate[]) => rates.flatMap((r) => ("mbps" in r ? [r.mbps] : []));

/** Median and best of a contender's rounds, or undefined when a round did not count. */
type RateSummary = { median: number; best: number } | undefined;

function rateLine(name: string, rates: Rate[]): RateSummary {
  const good = valid(rates);
  const rounds = rates.map((r) => ("mbps" in r ? r.mbps.toFixed(1) : `INVALID (${r.invalid})`)).join(", ");
  const figure = good.length ? `${median(good).toFixed(1).padStart(7)} MB/s, best ${Math.max(...good).toFixed(1).padStart(5)}` : "    INVALID";
  console.log(`  ${name.padEnd(34)} ${figure}   rounds: ${rounds}`);
  return good.length === rates.length ? { median: median(good), best: Math.max(...good) } : undefined;
}

function ratioLine(name: string, a: number | undefined, b: number | undefined, target: string): void {
  const value = a !== undefined && b !== undefined ? (a / b).toFixed(2) : "n/a (a run was invalid)";
  console.log(`  ${name.padEnd(34)} ${value}   (target ${target})`);
}

/**
 * This machine's speed drifts: the same parsing in the same page takes up to twice as long from one
 * round to the next. The medians' ratio carries that drift; the best rounds' ratio compares each
 * contender at the machine's full speed.
 */
function rateRatioLine(name: string, a: RateSummary, b: RateSummary, target: string): void {
  const value = a && b ? `${(a.median / b.median).toFixed(2)} of the medians, ${(a.best / b.best).toFixed(2)} of the best rounds` : "n/a (a run was invalid)";
  console.log(`  ${name.padEnd(34)} ${value}   (target ${target})`);
}

function latencyLine(name: string, latencies: number[] | string): number | undefined {
  if (typeof latencies === "string") {
    console.log(`  ${name.padEnd(34)} INVALID (${latencies})`);
    return undefined;
  }
  const [p50, p99, max] = [percentile(latencies, 0.5), percentile(latencies, 0.99), Math.max(...latencies)];
  console.log(
    `  ${name.padEnd(34)} p50 ${p50.toFixed(1)} ms, p99 ${p99.toFixed(1)} ms, max ${max.toFixed(1)} ms, first ${latencies[0].toFixed(1)} ms`,
  );
  return p50;
}

// ---- processes ----

/** Peak resident size since the last reset, in MiB; the reset makes each phase's peak its own. */
function resetPeak(pid: number | undefined): void {
  if (pid !== undefined) writeFileSync(`/proc/${pid}/clear_refs`, "5");
}
function peakMiB(pid: number | undefined): string {
  if (pid === undefined) return "n/a";
  const line = /^VmHWM:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return line ? `${(Number(line[1]) / 1024).toFixed(0)} MiB` : "n/a";
}

/** The minimal terminal's server; it also serves the xterm.js-alone page and its bytes. */
async function startMinimalServer(dataFile: string, home: string): Promise<{ child: ChildProcess; origin: string }> {
  const child = spawn(process.execPath, [path.join(repoRoot, "bench/web/minimal_server.mjs"), path.join(buildDir, "browser-pages"), dataFile, SHELL], {
    cwd: home,
    env: { ...process.env, HOME: home, SHELL, TERM: "xterm-256color" },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const port = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).on("line", (line) => {
      const match = /^listening (\d+)$/.exec(line);
      if (match) resolve(match[1]);
    });
    child.once("exit", (code) => reject(new Error(`the minimal terminal's server ended (${code})`)));
  });
  return { child, origin: `http://127.0.0.1:${port}` };
}

// ---- driving pages ----

async function install(page: CdpPage): Promise<void> {
  await page.evaluate(installProbe);
}

async function paneIds(page: CdpPage): Promise<string[]> {
  return page.evaluate(() => Array.from(document.querySelectorAll(".pane-wrap[data-pane-id]"), (el) => el.getAttribute("data-pane-id")!));
}

async function rowsText(page: CdpPage, selector: string): Promise<string> {
  return page.evaluate(
    (sel) => Array.from(document.querySelector(`${sel} .xterm-rows`)?.children ?? [], (row) => row.textContent ?? "").join("\n"),
    selector,
  );
}

/** Waits for a shell prompt on the last non-empty row of the terminal. */
async function waitForPrompt(page: CdpPage, selector: string): Promise<void> {
  const deadline = Date.now() + PROMPT_TIMEOUT_MS;
  for (;;) {
    const screen = (await rowsText(page, selector)).replace(/\u00a0/g, " ").trimEnd();
    if (/[$#]\s*$/.test(screen)) return;
    if (Date.now() > deadline) {
      throw new Error(`no prompt in ${selector} within ${PROMPT_TIMEOUT_MS} ms; last row "${screen.slice(screen.lastIndexOf("\n") + 1)}"`);
    }
    await sleep(50);
  }
}

async function sighting(page: CdpPage, selectors: string[], needles: string[], startKey: string | null, timeoutMs: number) {
  await page.evaluate((a) => window.__probe.arm(a.selectors, a.needles, a.startKey, a.timeoutMs), {
    selectors,
    needles,
    startKey,
    timeoutMs,
  });
}
const results = (page: CdpPage) => page.evaluate(() => window.__probe.result());

let runNumber = 0;

/** Types `cat FILE; echo MARKER` at the prompt, and times from the Enter key to the marker on screen. */
async function typedCat(page: CdpPage, selector: string, file: string, data: Buffer): Promise<Rate> {
  try {
    await waitForPrompt(page, selector);
    const n = ++runNumber;
    await page.type(`cat ${file}; echo DONE''-MARK-${n}.`);
    await sighting(page, [selector], [`DONE-MARK-${n}.`], "Enter", CAT_TIMEOUT_MS);
    await page.press("Enter");
    const [result] = await results(page);
    return rateOf(result, data.length, data);
  } catch (error) {
    return { invalid: (error as Error).message };
  }
}

/** The same bytes written from memory into xterm.js alone, timed until the marker is on screen. */
async function xtermAlone(page: CdpPage, data: Buffer): Promise<Rate> {
  const n = ++runNumber;
  await sighting(page, ["#terminal"], [`DONE-MARK-${n}.`], null, CAT_TIMEOUT_MS);
  await page.evaluate((marker) => window.__xterm.run(marker), `DONE-MARK-${n}.`);
  const [result] = await results(page);
  return rateOf(result, data.length, data);
}

/** Milliseconds from each key press to its echo on screen, keys KEY_GAP_MS apart after each echo. */
async function keyLatencies(page: CdpPage, selector: string): Promise<number[] | string> {
  try {
    await waitForPrompt(page, selector);
    // A shell comment: a prefix no other text on screen has, and harmless when entered.
    await page.type("#kb ");
    await sighting(page, [selector], ["#kb "], null, KEY_TIMEOUT_MS);
    const [shown] = await results(page);
    if ("error" in shown) return shown.error;
    const latencies: number[] = [];
    const deadline = Date.now() + KEYS_TIMEOUT_MS;
    for (let i = 0; i < KEYS.length; i++) {
      if (Date.now() > deadline) return `only ${i} of ${KEYS.length} keys within ${KEYS_TIMEOUT_MS / 1000} s`;
      await sighting(page, [selector], [`#kb ${KEYS.slice(0, i + 1)}`], "*", KEY_TIMEOUT_MS);
      await page.press(KEYS[i]);
      const [result] = await results(page);
      if ("error" in result) return result.error;
      latencies.push(result.end - result.start);
      await sleep(KEY_GAP_MS);
    }
    await page.press("Enter");
    return latencies;
  } catch (error) {
    return (error as Error).message;
  }
}

/** Clicks a pane until it has the keyboard: a pane just split off takes it once on its next frame. */
async function focusPane(page: CdpPage, id: string): Promise<void> {
  const deadline = Date.now() + PROMPT_TIMEOUT_MS;
  for (;;) {
    await page.click(`${paneSelector(id)} .xterm-screen`);
    const sel = JSON.stringify(paneSelector(id));
    const focused = await page
      .waitFor(`document.querySelector(${sel})?.querySelector(".terminal-pane-focused") && document.querySelector(${sel}).contains(document.activeElement)`, 2_000)
      .then(() => true, () => false);
    if (focused) return;
    if (Date.now() > deadline) throw new Error(`pane ${id} did not take the keyboard within ${PROMPT_TIMEOUT_MS} ms`);
  }
}

/** Types a line into a pane and sends it once the pane shows its end, so no other pane took the keys. */
async function typeLine(page: CdpPage, id: string, line: string, shownEnd: string): Promise<void> {
  await focusPane(page, id);
  await page.type(line);
  await sighting(page, [paneSelector(id)], [shownEnd], null, PROMPT_TIMEOUT_MS);
  const [shown] = await results(page);
  if ("error" in shown) throw new Error(`the pane did not show what was typed: ${shown.error}`);
  await page.press("Enter");
}

async function waitForPaneCount(page: CdpPage, count: number): Promise<string[]> {
  const deadline = Date.now() + PROMPT_TIMEOUT_MS;
  for (;;) {
    const ids = await paneIds(page);
    if (ids.length === count) return ids;
    if (Date.now() > deadline) throw new Error(`${ids.length} panes instead of ${count}`);
    await sleep(50);
  }
}

/** Splits every pane in two, right or down, so the panes stay of one size. */
async function doublePanes(page: CdpPage, direction: "right" | "down"): Promise<string[]> {
  const ids = await paneIds(page);
  for (const id of ids) {
    await focusPane(page, id);
    await page.press(direction === "right" ? "Control+Shift+Backslash" : "Control+Alt+Shift+Backslash");
  }
  const doubled = await waitForPaneCount(page, ids.length * 2);
  for (const id of doubled) await waitForPrompt(page, paneSelector(id));
  return doubled;
}

async function openProgramPage(browser: CdpBrowser, app: RunningApp): Promise<CdpPage> {
  const page = await browser.newPage(VIEWPORT, `(${seedOnboardingSeen.toString()})()`);
  await page.goto(app.pageUrl());
  await page.waitFor("window.__ORMAVEL_BRIDGE__ !== undefined");
  await waitForPaneCount(page, 1);
  await install(page);
  return page;
}

async function openBenchPage(browser: CdpBrowser, url: string, ready: string): Promise<CdpPage> {
  const page = await browser.newPage(VIEWPORT);
  await page.goto(url);
  await page.waitFor(ready);
  await install(page);
  return page;
}

function describeTree(): string {
  try {
    return execFileSync("git", ["describe", "--always", "--dirty"], { cwd: repoRoot, encoding: "utf8" }).trim();
  } catch {
    return "unknown";
  }
}

/** Runs one part of the benchmark; a part that cannot go on is reported, and the next one runs. */
async function part<T>(name: string, run: () => Promise<T>): Promise<T | undefined> {
  try {
    return await run();
  } catch (error) {
    console.log(`  ${name}: INVALID (${(error as Error).message.split("\n")[0]})`);
    return undefined;
  }
}

/** The program with "keep terminals running" on, its page, and the daemon that hosts its pane. */
async function startKeptApp(browser: CdpBrowser, cleanup: (() => Promise<unknown>)[]) {
  const app = await startApp({ env: { SHELL } });
  cleanup.unshift(() => stopDaemon(app.folders));
  cleanup.unshift(() => app.stop());
  const page = await openProgramPage(browser, app);
  // What the settings dialog stores when "keep terminals running" is turned on.
  await page.evaluate(() => {
    const prefs = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1") ?? "{}");
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ ...prefs, persistentTerminals: true }));
  });
  await page.reload();
  const [paneId] = await waitForPaneCount(page, 1);
  await install(page);
  await waitForPrompt(page, paneSelector(paneId));
  const daemon = await daemonPid(app.folders);
  if (daemon === undefined) throw new Error("no ormaveld answers: the pane is not hosted by it");
  return { app, page, daemon };
}

// ---- the benchmark ----

it("browser benchmark", async () => {
  const started = Date.now();
  const work = await mkdtemp(path.join(tmpdir(), "ormavel-browser-bench-"));
  const data = lsListing(DATA_BYTES);
  const dataFile = path.join(work, "ls-lR.txt");
  await writeFile(dataFile, data);
  // What the shell's terminal makes of the file (each LF becomes CR LF): xterm.js alone writes these bytes.
  await writeFile(path.join(work, "ls-lR.pty"), Buffer.from(data.toString("latin1").replaceAll("\n", "\r\n"), "latin1"));
  if (!existsSync(path.join(buildDir, "browser-pages/xterm.html"))) throw new Error(`no benchmark pages in ${buildDir}: run scripts/bench`);

  const cleanup: (() => Promise<unknown>)[] = [];
  try {
    // Without WebGL, as the e2e tests run (see the renderer line below).
    const browser = await CdpBrowser.launch("/usr/bin/chromium", [...CHROMIUM_ARGS, "--disable-webgl"]);
    cleanup.unshift(() => browser.close());
    const minimal = await startMinimalServer(path.join(work, "ls-lR.pty"), work);
    cleanup.unshift(async () => minimal.child.kill("SIGKILL"));
    const lines = data.toString("latin1").split("\n").length - 1;
    console.log(`\nbrowser benchmark on ${describeTree()}, ${browser.version} headless, driven over DevTools without the Network domain, ${programPath()}`);
    console.log(`data: ${(data.length / MB).toFixed(1)} MB of ls -lR output, ${lines} lines; shell ${SHELL}`);

    const app = await startApp({ env: { SHELL } });
    cleanup.unshift(() => app.stop());
    const page = await openProgramPage(browser, app);
    const [paneId] = await paneIds(page);
    const pane = paneSelector(paneId);
    const box = await page.evaluate((sel) => document.querySelector(`${sel} .terminal-fit`)!.getBoundingClientRect().toJSON(), pane);
    const size = `w=${Math.round(box.width)}&h=${Math.round(box.height)}`;
    const xterm = await openBenchPage(browser, `${minimal.origin}/xterm.html?${size}`, "window.__xterm !== undefined");
    const bare = await openBenchPage(browser, `${minimal.origin}/minimal.html?${size}`, "window.__minimal !== undefined");
    const paneRows = await page.evaluate((sel) => document.querySelectorAll(`${sel} .xterm-rows > div`).length, pane);
    // The page draws with WebGL where the browser has it; this one runs without, as the e2e tests
    // do, so every contender draws with the DOM renderer, whose rows the probe reads. Headless
    // Chromium's WebGL is software-rendered, several times slower than the DOM renderer there.
    const renderer = (await page.evaluate((sel) => document.querySelector(`${sel} .xterm-rows`) !== null, pane)) ? "DOM renderer" : "not the DOM renderer";
    const sizes = [await xterm.evaluate(() => `${window.__xterm.cols}x${window.__xterm.rows}`), await bare.evaluate(() => `${window.__minimal.cols}x${window.__minimal.rows}`)];
    console.log(`terminal: ${renderer}, pane box ${size.replace("&", " ")} px, ${paneRows} rows; xterm.js alone ${sizes[0]}, minimal ${sizes[1]} (cols x rows)`);

    // ---- a direct pane, a daemon-hosted pane, xterm.js alone, the minimal terminal ----
    const kept = await startKeptApp(browser, cleanup);
    const keptPane = paneSelector((await paneIds(kept.page))[0]);
    const contenders: { name: string; run: () => Promise<Rate>; rates: Rate[] }[] = [
      { name: "ormavel --serve, direct pane", run: () => typedCat(page, pane, dataFile, data), rates: [] },
      { name: "ormavel + ormaveld", run: () => typedCat(kept.page, keptPane, dataFile, data), rates: [] },
      { name: "xterm.js alone, from memory", run: () => xtermAlone(xterm, data), rates: [] },
      { name: "minimal node-pty + ws + xterm.js", run: () => typedCat(bare, "#terminal", dataFile, data), rates: [] },
    ];
    // A first round fills each terminal's scrollback for the first time and warms the page's
    // code up: every contender gets one that does not count.
    for (const contender of contenders) await contender.run();
    resetPeak(kept.app.child.pid);
    resetPeak(kept.daemon);
    for (let round = 0; round < ROUNDS; round++) {
      for (const contender of contenders) contender.rates.push(await contender.run());
    }
    const lost = await bare.evaluate(() => window.__minimal.lost);
    if (lost) contenders[3].rates.push({ invalid: `the page lost output: ${lost}` });
    console.log(`\ncat of the file to the screen, ${ROUNDS} rounds interleaved after one that does not count, MB/s of the file (median):`);
    const [directRate, hostedRate, aloneRate, usualRate] = contenders.map((c) => rateLine(c.name, c.rates));
    rateRatioLine("ormavel / xterm.js alone", directRate, aloneRate, ">= 0.95");
    rateRatioLine("ormavel / minimal", directRate, usualRate, ">= 1.5");
    rateRatioLine("daemon / direct", hostedRate, directRate, ">= 0.90");
    console.log(`  peak RSS with the daemon: ormavel ${peakMiB(kept.app.child.pid)}, ormaveld ${peakMiB(kept.daemon)}`);
    await kept.page.close();
    await kept.app.stop();
    await stopDaemon(kept.app.folders);

    console.log(`\nkeystroke to screen at an idle prompt, ${KEYS.length} keys ${KEY_GAP_MS} ms apart:`);
    const idle = latencyLine("ormavel", await keyLatencies(page, pane));
    latencyLine("minimal node-pty + ws + xterm.js", await keyLatencies(bare, "#terminal"));

    console.log(`\nkeystroke to screen while the next pane runs yes, ${KEYS.length} keys, the first included:`);
    await part("ormavel", async () => {
      const [flooding, typing] = await doublePanes(page, "right");
      await typeLine(page, flooding, "yes # flood", "yes # flood");
      await sleep(1000);
      await focusPane(page, typing);
      const busy = latencyLine("ormavel", await keyLatencies(page, paneSelector(typing)));
      ratioLine("flooded / idle p50", busy, idle, "<= 2");
      await focusPane(page, flooding);
      await page.press("Control+C");
      await waitForPrompt(page, paneSelector(flooding));
    });
    await page.close();
    await app.stop();

    console.log(`\npanes flooding at once, ${(data.length / MB).toFixed(0)} MB in all split between them, to the screen:`);
    await part("panes", async () => {
      const many = await startApp({ env: { SHELL } });
      cleanup.unshift(() => many.stop());
      const manyPage = await openProgramPage(browser, many);
      for (const count of PANE_COUNTS) {
        while ((await paneIds(manyPage)).length < count) {
          await doublePanes(manyPage, Math.log2((await paneIds(manyPage)).length) % 2 === 0 ? "right" : "down");
        }
        console.log(`  ${String(count).padStart(2)} panes  ${await flood(manyPage, many, count, dataFile, data, work)}`);
      }
    });
    console.log(`\nthe whole run took ${((Date.now() - started) / 1000).toFixed(0)} s`);
  } finally {
    for (const step of cleanup) await step().catch(() => undefined);
    await rm(work, { recursive: true, force: true });
  }
});

/** Every pane waits for a go file, then prints its share of the file and a marker; timed from the go. */
async function flood(page: CdpPage, app: RunningApp, count: number, file: string, data: Buffer, work: string): Promise<string> {
  try {
    const ids = await paneIds(page);
    const share = wholeLines(data, Math.floor(data.length / count));
    const go = path.join(work, `go-${count}`);
    for (const [k, id] of ids.entries()) {
      await waitForPrompt(page, paneSelector(id));
      const mark = `MARK-${count}-${k}.`;
      await typeLine(page, id, `while [ ! -e ${go} ]; do sleep 0.01; done; head -c ${share.length} ${file}; echo DONE''-${mark}`, mark);
    }
    await sleep(500);
    resetPeak(app.child.pid);
    await sighting(page, ids.map(paneSelector), ids.map((_, k) => `DONE-MARK-${count}-${k}.`), null, CAT_TIMEOUT_MS);
    await writeFile(go, "");
    const seen = await results(page);
    const rates = seen.map((result) => rateOf(result, share.length, share));
    const broken = rates.find((r) => "invalid" in r);
    if (broken && "invalid" in broken) return `INVALID (${broken.invalid})`;
    const ends = seen.flatMap((r) => ("end" in r ? [r] : []));
    const seconds = (Math.max(...ends.map((r) => r.end)) - ends[0].start) / 1000;
    return `${((share.length * count) / MB / seconds).toFixed(1).padStart(6)} MB/s in all, ${seconds.toFixed(2)} s; peak RSS of ormavel ${peakMiB(app.child.pid)}`;
  } catch (error) {
    return `INVALID (${(error as Error).message})`;
  }
}
