// Drives the real program (`ormavel --serve=0`) and the real page in Debian's headless Chromium.
// Every test gets its own user folders, process group and browser; useHarness() tears them down
// after each test, whether it passed or not.
import { spawn, type ChildProcess } from "node:child_process";
import { readFileSync } from "node:fs";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { afterEach } from "vitest";
import type * as BridgeModule from "../../web/src/bridge/index";
import { recordBridgeCalls } from "./bridgeCalls";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const resultsDir = path.join(repoRoot, "test-results");

export type PageBridge = typeof BridgeModule;

declare global {
  interface Window {
    /** Set by the page's main module. */
    __ORMAVEL_BRIDGE__: PageBridge;
  }
}

const ADDRESS_LINE = /^\[ormavel\] serving (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9A-Za-z_-]+))$/;
// Generous: they end only a hung program, never a slow sanitizer build on a busy machine.
const START_TIMEOUT_MS = 60_000;
const STOP_TIMEOUT_MS = 30_000;
/** How long a browser action or locator wait may take. */
const BROWSER_TIMEOUT_MS = 60_000;

/** How every test starts Chromium; the browser benchmark starts it with these too. */
export const CHROMIUM_ARGS = [
  "--headless=new",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export function programPath(): string {
  return process.env.ORMAVEL_BIN || path.join(repoRoot, "build/src/app/ormavel");
}

/** A stand-in home with the XDG folders inside it. Pass it to start() again to keep state across a restart. */
export interface UserFolders {
  root: string;
  env: Record<string, string>;
}

export async function makeUserFolders(): Promise<UserFolders> {
  const root = await mkdtemp(path.join(tmpdir(), "ormavel-e2e-"));
  const dirs = {
    HOME: path.join(root, "home"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_STATE_HOME: path.join(root, "state"),
    XDG_RUNTIME_DIR: path.join(root, "runtime"),
    TMPDIR: path.join(root, "tmp"),
  };
  for (const dir of Object.values(dirs)) await mkdir(dir, { recursive: true, mode: 0o700 });
  return { root, env: dirs };
}

export interface StartOptions {
  /** Reuse these folders (e.g. across a restart); a fresh set otherwise. */
  folders?: UserFolders;
  /** More program arguments after --serve=0. */
  args?: string[];
  /** More environment variables. */
  env?: Record<string, string>;
  /** Another copy of the program (an installed one) instead of the one under test. */
  program?: string;
}

/** The address lines the program prints: one per run, a new one after each restart. */
class AddressLines {
  private readonly seen: RegExpExecArray[] = [];
  private wake: (() => void) | undefined;

  constructor(child: ChildProcess) {
    // Read stdout to its end, so the program never blocks on a full pipe.
    createInterface({ input: child.stdout! }).on("line", (line) => {
      const match = ADDRESS_LINE.exec(line);
      if (!match) return;
      this.seen.push(match);
      this.wake?.();
    });
  }

  /** The n-th address line (0 for the first run), waiting for it while the program runs. */
  async get(n: number, child: ChildProcess, stderr: () => string): Promise<RegExpExecArray> {
    let timer: NodeJS.Timeout | undefined;
    let onExit: ((code: number | null, signal: string | null) => void) | undefined;
    try {
      return await new Promise<RegExpExecArray>((resolve, reject) => {
        const fail = (why: string) => reject(new Error(`${why}\n--- stderr ---\n${stderr()}`));
        this.wake = () => {
          if (this.seen.length > n) resolve(this.seen[n]);
        };
        this.wake();
        timer = setTimeout(() => fail(`no address line within ${START_TIMEOUT_MS} ms`), START_TIMEOUT_MS);
        onExit = (code, signal) => fail(`ormavel ended before serving (status ${code}, signal ${signal})`);
        child.once("exit", onExit);
        if (child.exitCode !== null || child.signalCode !== null) onExit(child.exitCode, child.signalCode);
      });
    } finally {
      clearTimeout(timer);
      if (onExit) child.off("exit", onExit);
      this.wake = undefined;
    }
  }
}

/** One running program, in its own process group. */
export class RunningApp {
  /** The printed address: http://127.0.0.1:PORT/?token=TOKEN */
  readonly url: string;
  readonly port: number;
  readonly token: string;
  readonly origin: string;
  private readonly exited: Promise<number | null>;

  constructor(
    readonly child: ChildProcess,
    readonly folders: UserFolders,
    private readonly lines: AddressLines,
    private readonly run: number,
    address: RegExpExecArray,
    private readonly log: { text: string },
  ) {
    this.url = address[1];
    this.port = Number(address[2]);
    this.token = address[3];
    this.origin = `http://127.0.0.1:${this.port}`;
    this.exited = new Promise((resolve) => {
      if (!this.running) resolve(child.exitCode);
      else child.once("exit", (code) => resolve(code));
    });
  }

  /** Everything the program wrote to standard error so far. */
  get stderr(): string {
    return this.log.text;
  }

  get running(): boolean {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  /** The page address for a window label. */
  pageUrl(label = "main"): string {
    return label === "main" ? this.url : `${this.url}&window=${encodeURIComponent(label)}`;
  }

  /** The same process after it restarted itself: a new address and token, the same folders. */
  async afterRestart(): Promise<RunningApp> {
    const address = await this.lines.get(this.run + 1, this.child, () => this.stderr);
    return new RunningApp(this.child, this.folders, this.lines, this.run + 1, address, this.log);
  }

  /** Resolves with the exit status (null when ended by a signal). */
  waitForExit(): Promise<number | null> {
    return this.exited;
  }

  /** Asks the program to end with SIGTERM; kills its whole group when it does not end in time. */
  async stop(): Promise<number | null> {
    if (this.running) signalGroup(this.child, "SIGTERM");
    const timeout = new Promise<"timeout">((resolve) => setTimeout(() => resolve("timeout"), STOP_TIMEOUT_MS).unref());
    const outcome = await Promise.race([this.exited, timeout]);
    // Whatever the program started (shells, helpers) goes with it.
    signalGroup(this.child, "SIGKILL");
    if (outcome === "timeout") {
      await this.exited;
      throw new Error(`ormavel did not end within ${STOP_TIMEOUT_MS} ms of SIGTERM\n${this.stderr}`);
    }
    return outcome;
  }
}

const liveGroups = new Set<ChildProcess>();
process.once("exit", () => {
  for (const child of liveGroups) signalGroup(child, "SIGKILL");
});

function signalGroup(child: ChildProcess, signal: NodeJS.Signals): void {
  if (child.pid === undefined) return;
  try {
    process.kill(-child.pid, signal);
  } catch {
    // The group is gone already.
  }
}

/**
 * What the program inherits from the test's own environment: without the buses and displays that
 * the machine's session may name, so tests running side by side never meet on one, and with a
 * system bus that is not there, so no test takes a keep-awake hold from the machine's own logind.
 * A test that wants a bus or a display passes its own private one.
 */
function inheritedEnv(): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: "unix:path=/nonexistent/ormavel-tests/system_bus_socket" };
  for (const shared of ["DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "IBUS_ADDRESS", "ORMAVELD_SOCKET"]) delete env[shared];
  return env;
}

/** Starts `ormavel --serve=0` and waits for its address line. */
export async function startApp(options: StartOptions = {}): Promise<RunningApp> {
  const folders = options.folders ?? (await makeUserFolders());
  const program = options.program ?? programPath();
  const child = spawn(program, ["--serve=0", ...(options.args ?? [])], {
    cwd: folders.env.HOME,
    env: { ...inheritedEnv(), ...folders.env, ...options.env },
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  liveGroups.add(child);
  child.once("exit", () => liveGroups.delete(child));

  const log = { text: "" };
  child.stderr.on("data", (chunk: Buffer) => (log.text += chunk.toString()));
  child.once("error", (error) => (log.text += `cannot start ${program}: ${error.message}\n`));
  const lines = new AddressLines(child);
  try {
    return new RunningApp(child, folders, lines, 0, await lines.get(0, child, () => log.text), log);
  } catch (error) {
    signalGroup(child, "SIGKILL");
    throw error;
  }
}

/** Where the program's daemon client finds ormaveld for these folders. */
export function daemonSocket(folders: UserFolders): string {
  return path.join(folders.env.XDG_RUNTIME_DIR, "ormavel", `ormaveld-${process.getuid!()}.sock`);
}

/** Sends one protocol line; resolves with the first answer line of the given type, or undefined. */
function askDaemon(folders: UserFolders, line: string, answer?: string): Promise<Record<string, unknown> | undefined> {
  return new Promise((resolve) => {
    const socket = createConnection(daemonSocket(folders), () => socket.write(`${line}\n`));
    let text = "";
    const done = (value?: Record<string, unknown>) => {
      socket.destroy();
      resolve(value);
    };
    socket.setTimeout(STOP_TIMEOUT_MS, () => done());
    socket.on("error", () => done());
    socket.on("close", () => done());
    socket.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const lines = text.split("\n").slice(0, -1).map((l) => JSON.parse(l) as Record<string, unknown>);
      const found = lines.find((l) => l.type === answer);
      if (found) done(found);
    });
  });
}

/** The process id of the daemon serving these folders, or undefined when none answers. */
export async function daemonPid(folders: UserFolders): Promise<number | undefined> {
  const hello = await askDaemon(folders, '{"type":"hello","version":1}', "hello");
  return typeof hello?.pid === "number" ? hello.pid : undefined;
}

/** Whether the process runs (a zombie does not). */
export function processRunning(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
  } catch {
    return false;
  }
}

/** Ends the daemon started for these folders, with its shells; by design it outlives the program. */
export async function stopDaemon(folders: UserFolders): Promise<void> {
  const pid = await daemonPid(folders);
  if (pid === undefined) return;
  await askDaemon(folders, '{"type":"shutdown"}');
  const deadline = Date.now() + STOP_TIMEOUT_MS;
  while (processRunning(pid) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  if (processRunning(pid)) process.kill(pid, "SIGKILL");
}

/** Marks the first-run wizard as seen before the page's scripts run, unless the page already holds a choice. */
export function seedOnboardingSeen(): void {
  try {
    if (localStorage.getItem("ormavel.onboarding-seen.v1") === null) localStorage.setItem("ormavel.onboarding-seen.v1", "1");
  } catch {
    // Pages without storage (about:blank) have no wizard either.
  }
}

/**
 * Without WebGL (the default here) the page draws with the DOM renderer, whose rows tests read as
 * text; with it the page draws on a canvas, as it does for most users. Every context of the browser
 * starts past the first-run wizard unless firstRun is set.
 */
export async function launchBrowser({ webgl = false, firstRun = false } = {}): Promise<Browser> {
  const args = webgl ? CHROMIUM_ARGS : [...CHROMIUM_ARGS, "--disable-webgl"];
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args, timeout: BROWSER_TIMEOUT_MS });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    context.setDefaultTimeout(BROWSER_TIMEOUT_MS);
    if (!firstRun) await context.addInitScript(seedOnboardingSeen);
    return context;
  };
  return browser;
}

/** Opens the app's page for a window label in a fresh context and waits until its bridge answers. */
export async function openPage(browser: Browser, app: RunningApp, label = "main"): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  recordBridgeCalls(page);
  await page.goto(app.pageUrl(label));
  await page.waitForFunction(() => window.__ORMAVEL_BRIDGE__ !== undefined);
  await page.evaluate(() => window.__ORMAVEL_BRIDGE__.appVersion());
  return page;
}

export interface Harness {
  /** Starts the program; it is stopped after the test and must then exit with status 0. */
  start(options?: StartOptions): Promise<RunningApp>;
  /** The test's browser (launched on first use). */
  browser(): Promise<Browser>;
  /** The app's page in a fresh browser context, its bridge connected. */
  open(app: RunningApp, label?: string): Promise<Page>;
  /** User folders removed after the test; pass them to start() to share them between runs. */
  folders(): Promise<UserFolders>;
}

/** Call once per test file (or describe block): everything started in a test is torn down after it. */
export function useHarness(): Harness {
  let apps: RunningApp[] = [];
  let folderSets: UserFolders[] = [];
  let browser: Browser | undefined;

  const harness: Harness = {
    async start(options = {}) {
      const folders = options.folders ?? (await harness.folders());
      const app = await startApp({ ...options, folders });
      apps.push(app);
      return app;
    },
    async browser() {
      browser ??= await launchBrowser();
      return browser;
    },
    async open(app, label = "main") {
      return openPage(await harness.browser(), app, label);
    },
    async folders() {
      const folders = await makeUserFolders();
      folderSets.push(folders);
      return folders;
    },
  };

  afterEach(async () => {
    const [ownBrowser, ownApps, ownFolders] = [browser, apps, folderSets];
    [browser, apps, folderSets] = [undefined, [], []];
    const problems: string[] = [];
    await ownBrowser?.close().catch((error: Error) => problems.push(`browser: ${error.message}`));
    for (const app of ownApps) {
      const wasRunning = app.running;
      try {
        const status = await app.stop();
        // A clean shutdown ends with 0; sanitizer findings at exit show up here.
        if (wasRunning && status !== 0) problems.push(`ormavel ended with status ${status}\n${app.stderr}`);
      } catch (error) {
        problems.push((error as Error).message);
      }
    }
    for (const folders of ownFolders) {
      await stopDaemon(folders);
      await rm(folders.root, { recursive: true, force: true });
    }
    if (problems.length > 0) throw new Error(problems.join("\n"));
  });

  return harness;
}
