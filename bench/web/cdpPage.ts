// Headless Chromium driven over the DevTools protocol with the Target, Page, Runtime, Emulation and
// Input domains only. Playwright turns on the Network domain in every page and worker, and then
// Chromium copies each WebSocket frame, base64-encoded, to the driver: work that lands on the
// timed path of a terminal fed over WebSockets and that no user's browser does.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import WebSocket from "ws";

const LAUNCH_TIMEOUT_MS = 30_000;
const LOAD_TIMEOUT_MS = 30_000;

interface Pending {
  resolve(result: Record<string, unknown>): void;
  reject(error: Error): void;
}

class Connection {
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();
  private readonly listeners = new Set<(method: string, params: Record<string, unknown>, sessionId?: string) => void>();

  constructor(private readonly socket: WebSocket) {
    socket.on("message", (raw) => {
      const message = JSON.parse(raw.toString());
      if (typeof message.id === "number") {
        const waiting = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) waiting?.reject(new Error(`${message.error.message} ${message.error.data ?? ""}`.trim()));
        else waiting?.resolve(message.result ?? {});
      } else {
        for (const listener of this.listeners) listener(message.method, message.params ?? {}, message.sessionId);
      }
    });
    socket.on("close", () => {
      for (const waiting of this.pending.values()) waiting.reject(new Error("the browser closed its DevTools connection"));
      this.pending.clear();
    });
  }

  send(method: string, params: Record<string, unknown> = {}, sessionId?: string): Promise<Record<string, unknown>> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    });
  }

  /** Resolves with the first event of that method in that session. */
  once(method: string, sessionId: string, timeoutMs: number): Promise<Record<string, unknown>> {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners.delete(listener);
        reject(new Error(`no ${method} within ${timeoutMs} ms`));
      }, timeoutMs);
      const listener = (m: string, params: Record<string, unknown>, s?: string) => {
        if (m !== method || s !== sessionId) return;
        clearTimeout(timer);
        this.listeners.delete(listener);
        resolve(params);
      };
      this.listeners.add(listener);
    });
  }

  close(): void {
    this.socket.close();
  }
}

/** A key as Chromium's input expects it; `text` is what a printable key types. */
interface KeySpec {
  key: string;
  code: string;
  keyCode: number;
  text?: string;
}

const NAMED_KEYS: Record<string, KeySpec> = {
  Enter: { key: "Enter", code: "Enter", keyCode: 13, text: "\r" },
  Backslash: { key: "\\", code: "Backslash", keyCode: 220, text: "\\" },
};
const MODIFIER_BITS: Record<string, number> = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };
const SHIFTED: Record<string, string> = { "\\": "|" };

function charKey(char: string): KeySpec {
  const upper = char.toUpperCase();
  if (/^[A-Za-z]$/.test(char)) return { key: char, code: `Key${upper}`, keyCode: upper.charCodeAt(0), text: char };
  if (/^[0-9]$/.test(char)) return { key: char, code: `Digit${char}`, keyCode: char.charCodeAt(0), text: char };
  return { key: char, code: "", keyCode: 0, text: char };
}

export class CdpPage {
  constructor(
    private readonly connection: Connection,
    private readonly sessionId: string,
    private readonly contextId: string,
  ) {}

  private send(method: string, params: Record<string, unknown> = {}) {
    return this.connection.send(method, params, this.sessionId);
  }

  /** Runs a function in the page with one JSON argument and resolves with its JSON result. */
  async evaluate<A, R>(fn: (arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    const reply = await this.send("Runtime.evaluate", {
      expression: `(${fn.toString()})(${arg === undefined ? "" : JSON.stringify(arg)})`,
      awaitPromise: true,
      returnByValue: true,
    });
    const thrown = reply.exceptionDetails as { exception?: { description?: string }; text?: string } | undefined;
    if (thrown) throw new Error(thrown.exception?.description ?? thrown.text ?? "the page threw");
    return (reply.result as { value: R }).value;
  }

  /** Polls an expression until it is truthy. */
  async waitFor(expression: string, timeoutMs = LOAD_TIMEOUT_MS): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const reply = await this.send("Runtime.evaluate", { expression: `!!(${expression})`, returnByValue: true });
      if ((reply.result as { value?: boolean }).value === true) return;
      if (Date.now() > deadline) throw new Error(`${expression} not true within ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  async goto(url: string): Promise<void> {
    const loaded = this.connection.once("Page.loadEventFired", this.sessionId, LOAD_TIMEOUT_MS);
    const reply = await this.send("Page.navigate", { url });
    if (reply.errorText) throw new Error(`cannot open ${url}: ${reply.errorText}`);
    await loaded;
  }

  async reload(): Promise<void> {
    const loaded = this.connection.once("Page.loadEventFired", this.sessionId, LOAD_TIMEOUT_MS);
    await this.send("Page.reload");
    await loaded;
  }

  /** Presses one key, with modifiers written as Playwright spells them: "Control+Shift+Backslash". */
  async press(combo: string): Promise<void> {
    const parts = combo.split("+");
    const name = parts.pop()!;
    const modifiers = parts.reduce((bits, part) => bits | (MODIFIER_BITS[part] ?? 0), 0);
    const spec = NAMED_KEYS[name] ?? charKey(name);
    const shifted = modifiers & MODIFIER_BITS.Shift ? (SHIFTED[spec.key] ?? spec.key) : spec.key;
    // A key held with Control or Alt types nothing, as on a real keyboard.
    const text = modifiers & (MODIFIER_BITS.Control | MODIFIER_BITS.Alt | MODIFIER_BITS.Meta) ? undefined : spec.text;
    const common = { modifiers, key: shifted, code: spec.code, windowsVirtualKeyCode: spec.keyCode, nativeVirtualKeyCode: spec.keyCode };
    await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", ...common, text, unmodifiedText: text });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
  }

  async type(text: string): Promise<void> {
    for (const char of text) await this.press(char);
  }

  /** Clicks the middle of the first element the selector finds. */
  async click(selector: string): Promise<void> {
    const box = await this.evaluate((sel) => {
      const rect = document.querySelector(sel)?.getBoundingClientRect();
      return rect ? { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 } : null;
    }, selector);
    if (!box) throw new Error(`nothing to click at ${selector}`);
    const at = { x: box.x, y: box.y, button: "left", clickCount: 1 };
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box.x, y: box.y });
    await this.send("Input.dispatchMouseEvent", { type: "mousePressed", ...at });
    await this.send("Input.dispatchMouseEvent", { type: "mouseReleased", ...at });
  }

  /** Closes the page with its own storage. */
  async close(): Promise<void> {
    await this.connection.send("Target.disposeBrowserContext", { browserContextId: this.contextId });
  }
}

export class CdpBrowser {
  private constructor(
    private readonly child: ChildProcess,
    private readonly connection: Connection,
    private readonly profile: string,
    readonly version: string,
  ) {}

  static async launch(executable: string, args: string[]): Promise<CdpBrowser> {
    const profile = mkdtempSync(path.join(tmpdir(), "ormavel-bench-chromium-"));
    const child = spawn(executable, [...args, "--remote-debugging-port=0", `--user-data-dir=${profile}`, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    try {
      const endpoint = await new Promise<string>((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`Chromium gave no DevTools address within ${LAUNCH_TIMEOUT_MS} ms`)), LAUNCH_TIMEOUT_MS);
        createInterface({ input: child.stderr! }).on("line", (line) => {
          const match = /^DevTools listening on (ws:\/\/\S+)$/.exec(line);
          if (match) {
            clearTimeout(timer);
            resolve(match[1]);
          }
        });
        child.once("exit", (code) => reject(new Error(`Chromium ended before it listened (${code})`)));
      });
      const socket = new WebSocket(endpoint, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
      await new Promise((resolve, reject) => socket.once("open", resolve).once("error", reject));
      const connection = new Connection(socket);
      const version = (await connection.send("Browser.getVersion")).product as string;
      return new CdpBrowser(child, connection, profile, version);
    } catch (error) {
      child.kill("SIGKILL");
      rmSync(profile, { recursive: true, force: true });
      throw error;
    }
  }

  /**
   * Opens a page in a context of its own, with a viewport and a script that runs before each
   * document's own (as Playwright's init scripts do).
   */
  async newPage(viewport: { width: number; height: number }, initScript?: string): Promise<CdpPage> {
    const { browserContextId } = await this.connection.send("Target.createBrowserContext");
    const { targetId } = await this.connection.send("Target.createTarget", { url: "about:blank", browserContextId });
    const { sessionId } = await this.connection.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new CdpPage(this.connection, sessionId as string, browserContextId as string);
    await this.connection.send("Page.enable", {}, sessionId as string);
    await this.connection.send("Emulation.setDeviceMetricsOverride", { ...viewport, deviceScaleFactor: 1, mobile: false }, sessionId as string);
    if (initScript) await this.connection.send("Page.addScriptToEvaluateOnNewDocument", { source: initScript }, sessionId as string);
    return page;
  }

  async close(): Promise<void> {
    await this.connection.send("Browser.close").catch(() => undefined);
    this.connection.close();
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    if (this.child.exitCode === null) await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 5_000))]);
    this.child.kill("SIGKILL");
    rmSync(this.profile, { recursive: true, force: true });
  }
}
