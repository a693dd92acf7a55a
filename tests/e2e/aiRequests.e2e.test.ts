// The AI commands over the browser transport against the scripted fake services, a private
// keyring and a fake Ollama program. The assistant that will call them has no screen yet, so the
// page's bridge calls them here with the stored preferences, as the assistant will.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeAiServer } from "../support/fake_ai_server.mjs";
import { startPrivateKeyring } from "../support/private_keyring.mjs";
import { useHarness } from "./harness";
import { screenshot } from "./workspacePage";

const harness = useHarness();
const PLANTED_KEY = "sk-PLANTED-KEY-7d1e";
const PLANTED_PROMPT = "PLANTED-PROMPT-9c4a";
const FAKE_OLLAMA = `#!/bin/sh
printf '%s\\n%s\\n' "$$" "$*" > "$FAKE_OLLAMA_RECORD.part"
mv "$FAKE_OLLAMA_RECORD.part" "$FAKE_OLLAMA_RECORD"
`;

let cleanup: (() => Promise<void> | void)[] = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

/** Calls a command through the page's bridge; a refusal comes back as { failed: message }. */
function call(page: Page, cmd: string, args: Record<string, unknown> = {}) {
  return page.evaluate(
    ([c, a]) =>
      window.__ORMAVEL_BRIDGE__.invoke<unknown>(c, a).then(
        (value) => ({ value }),
        (message: unknown) => ({ failed: String(message) }),
      ),
    [cmd, args] as const,
  );
}

/** An AI request with the provider, Ollama address and model from the stored preferences. */
function askWithPreferences(page: Page, cmd: string, args: Record<string, unknown>) {
  return page.evaluate(
    ([c, a]) => {
      const prefs = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1") ?? "{}");
      const target = { provider: prefs.aiProvider, baseUrl: prefs.ollamaBaseUrl, model: prefs.ollamaModel };
      return window.__ORMAVEL_BRIDGE__.invoke<unknown>(c, { ...target, ...a }).then(
        (value) => ({ value }),
        (message: unknown) => ({ failed: String(message) }),
      );
    },
    [cmd, args] as const,
  );
}

/** A loopback port that nothing listens on. */
async function closedPort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  await new Promise((resolve) => server.close(resolve));
  return port;
}

describe("AI requests", () => {
  it("answer from the fake Ollama, time out on a silent one, keep the Claude key in the keyring, start Ollama detached and never show a key or prompt on stderr", async () => {
    const fake = await startFakeAiServer();
    cleanup.push(() => fake.close());
    const keyring = await startPrivateKeyring();
    cleanup.push(() => keyring.stop());
    const work = mkdtempSync(path.join(tmpdir(), "ormavel-ai-e2e-"));
    cleanup.push(() => rmSync(work, { recursive: true, force: true }));
    const ollama = path.join(work, "ollama");
    writeFileSync(ollama, FAKE_OLLAMA);
    chmodSync(ollama, 0o755);
    const record = path.join(work, "record");

    const folders = await harness.folders();
    const configDir = path.join(folders.env.XDG_CONFIG_HOME, "com.ormavel.mac");
    mkdirSync(configDir, { recursive: true });
    const legacyKey = path.join(configDir, "claude_api_key");
    writeFileSync(legacyKey, `${PLANTED_KEY}-old\n`);

    const app = await harness.start({
      folders,
      env: {
        ...keyring.env,
        ORMAVEL_TEST_AI_REQUEST_MS: "3000",
        ORMAVEL_TEST_ANTHROPIC_URL: `${fake.url}/v1/messages`,
        ORMAVEL_TEST_OLLAMA_PROGRAMS: `${path.join(work, "missing")}:${ollama}`,
        FAKE_OLLAMA_RECORD: record,
      },
    });
    const page = await harness.open(app);
    await page.waitForFunction(() => window.__ORMAVEL_BRIDGE__ !== undefined);
    await page.evaluate((url) => {
      const prefs = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1") ?? "{}");
      localStorage.setItem(
        "ormavel.app-prefs.v1",
        JSON.stringify({ ...prefs, aiProvider: "ollama", ollamaBaseUrl: `${url}/`, ollamaModel: "gemma3:4b" }),
      );
    }, fake.url);

    // The fake's command comes back; the request went out as typed.
    fake.setText('{"command":"ls -la","explanation":"ファイルの一覧"}');
    const request = `  list files ${PLANTED_PROMPT}  `;
    expect(await askWithPreferences(page, "ai_generate", { request })).toEqual({
      value: { command: "ls -la", explanation: "ファイルの一覧" },
    });
    const sent = fake.requests().at(-1)!;
    expect(sent.path).toBe("/api/chat");
    expect(JSON.parse(sent.body).messages[1].content).toBe(request);

    // A silent server: the connection message once the limit passes; other commands answer meanwhile.
    fake.script({ path: "/api/chat", delivery: "hang" });
    await page.evaluate(
      (r) => {
        const prefs = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1") ?? "{}");
        (window as unknown as { hung: Promise<unknown> }).hung = window.__ORMAVEL_BRIDGE__
          .invoke("ai_generate", { provider: prefs.aiProvider, baseUrl: prefs.ollamaBaseUrl, model: "m", request: r })
          .then(
            (value) => ({ value }),
            (message: unknown) => ({ failed: String(message) }),
          );
      },
      `hang ${PLANTED_PROMPT}`,
    );
    await expect.poll(() => fake.requests().length).toBe(2);
    expect(await call(page, "ollama_ping", { baseUrl: fake.url })).toEqual({ value: true });
    expect(await call(page, "ai_warmup", { provider: "ollama", baseUrl: fake.url, model: "gemma3:4b" })).toEqual({
      value: null,
    });
    const closed = `http://127.0.0.1:${await closedPort()}`;
    expect(await call(page, "ai_warmup", { provider: "proxy", baseUrl: closed, model: "gemma3:4b" })).toEqual({
      value: null,
    });
    expect(await call(page, "ollama_ping", { baseUrl: closed })).toEqual({ value: false });
    const hung = (await page.evaluate(() => (window as unknown as { hung: Promise<unknown> }).hung)) as {
      failed: string;
    };
    expect(hung.failed.startsWith(`Ollamaへの接続に失敗しました（${fake.url}/）: `)).toBe(true);

    // The old plain-text key moves into the keyring on its first read.
    expect(await call(page, "has_claude_key")).toEqual({ value: true });
    expect(existsSync(legacyKey)).toBe(false);
    const keyringEnv = { ...process.env, ...keyring.env };
    const lookUp = () =>
      execFileSync("secret-tool", ["lookup", "service", "com.ormavel.mac", "account", "claude_api_key"], {
        env: keyringEnv,
      }).toString();
    expect(lookUp()).toBe(`${PLANTED_KEY}-old`);
    expect(await call(page, "set_claude_key", { key: `  ${PLANTED_KEY}\n` })).toEqual({ value: null });
    expect(await call(page, "has_claude_key")).toEqual({ value: true });
    expect(lookUp()).toBe(PLANTED_KEY);
    const listed = execFileSync("secret-tool", ["search", "service", "com.ormavel.mac", "account", "claude_api_key"], {
      env: keyringEnv,
      stdio: ["ignore", "pipe", "ignore"],
    }).toString();
    expect(listed).toContain("label = Ormavel: com.ormavel.mac");

    // Claude requests carry the saved key; failures give their messages.
    fake.setText(`  an answer  `);
    expect(await call(page, "ai_ask", { provider: "claude", baseUrl: "", model: "c", question: PLANTED_PROMPT })).toEqual({
      value: "an answer",
    });
    const headers = fake.requests().at(-1)!.headers;
    expect(headers.find(([name]) => name === "x-api-key")?.[1]).toBe(PLANTED_KEY);
    fake.script({ path: "/v1/messages", status: 529, body: "overloaded" });
    expect(await call(page, "ai_ask", { provider: "claude", baseUrl: "", model: "c", question: PLANTED_PROMPT })).toEqual({
      failed: "Claude APIエラー 529: overloaded",
    });
    expect(await call(page, "ai_explain", { provider: "ollama", baseUrl: fake.url, model: "m", context: " \n " })).toEqual({
      failed: "説明対象がありません",
    });
    const proxied = (await call(page, "ai_plan", {
      provider: "proxy", baseUrl: "", model: "m", goal: PLANTED_PROMPT, history: PLANTED_PROMPT,
    })) as { failed: string };
    expect(proxied.failed.startsWith("Kivraサーバへの接続に失敗: ")).toBe(true);

    // Ollama starts detached; once it ends it is reaped while the program runs on.
    expect(await call(page, "ollama_installed")).toEqual({ value: true });
    expect(await call(page, "ollama_start")).toEqual({ value: null });
    await expect.poll(() => existsSync(record)).toBe(true);
    const [pid, args] = readFileSync(record, "utf8").split("\n");
    expect(args).toBe("serve");
    await expect.poll(() => existsSync(`/proc/${pid}`)).toBe(false);
    expect(app.running).toBe(true);

    await screenshot(page, "ai-requests.png");
    await app.stop();
    expect(app.stderr).not.toContain("PLANTED");
  });
});
