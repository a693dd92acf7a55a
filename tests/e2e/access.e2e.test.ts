import { readdirSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createConnection, type Socket } from "node:net";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { request, upgrade } from "./rawHttp";
import { typeInFocused, waitForScreen } from "./workspacePage";

const harness = useHarness();

describe("who may use the bridge", () => {
  it("upgrades only with this run's token from the page's own origin", async () => {
    const app = await harness.start();
    const wrongToken = "0".repeat(app.token.length);
    const cases: [string, string | undefined, number][] = [
      [`/bridge?token=${app.token}`, app.origin, 101],
      [`/bridge?token=${app.token}&window=w2`, app.origin, 101],
      ["/bridge", app.origin, 403],
      ["/bridge?token=", app.origin, 403],
      [`/bridge?token=${wrongToken}`, app.origin, 403],
      [`/bridge?token=${app.token.slice(0, -1)}`, app.origin, 403],
      [`/bridge?token=${app.token}`, undefined, 403],
      [`/bridge?token=${app.token}`, `http://localhost:${app.port}`, 403],
      [`/bridge?token=${app.token}`, "http://127.0.0.1:1", 403],
      [`/bridge?token=${app.token}`, "null", 403],
    ];
    for (const [path, origin, status] of cases) {
      const answer = await upgrade(app, path, origin);
      expect({ path, origin, status: answer.status, upgraded: answer.upgraded }).toEqual({
        path,
        origin,
        status,
        upgraded: status === 101,
      });
    }
  });

  it("listens on 127.0.0.1 only", async () => {
    const app = await harness.start();
    const port = app.port.toString(16).toUpperCase().padStart(4, "0");
    const listening = async (table: string) =>
      (await readFile(table, "utf8"))
        .split("\n")
        .map((line) => line.trim().split(/\s+/))
        .filter((f) => f[1]?.endsWith(`:${port}`) && f[3] === "0A")
        .map((f) => f[1]);
    expect(await listening("/proc/net/tcp")).toEqual([`0100007F:${port}`]);
    expect(await listening("/proc/net/tcp6")).toEqual([]);
  });
});

describe("the page's files", () => {
  it("serves the built page and its scripts", async () => {
    const app = await harness.start();
    const index = await request(app, `/?token=${app.token}`);
    expect(index).toMatchObject({ status: 200, type: "text/html; charset=utf-8" });
    expect(index.body).toContain('<div id="root">');

    const script = /src="\.?(\/assets\/[^"]+\.js)"/.exec(index.body)?.[1];
    expect(script).toBeDefined();
    expect(await request(app, script!)).toMatchObject({ status: 200, type: "text/javascript; charset=utf-8" });
    expect((await request(app, "/no-such-file.js")).status).toBe(404);
    expect((await request(app, "/", { method: "POST" })).status).toBe(405);
  });

  it("serves nothing outside the page folder", async () => {
    const app = await harness.start();
    for (const path of [
      "/../../etc/passwd",
      "/../../../../../../etc/passwd",
      "/assets/../../../../../../etc/passwd",
      "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
      "/..%2f..%2f..%2f..%2fetc/passwd",
      "/%2fetc/passwd",
      "//etc/passwd",
    ]) {
      const answer = await request(app, path);
      expect({ path, status: answer.status }).toEqual({ path, status: 404 });
      expect(answer.body).not.toContain("root:");
    }
  });
});

describe("connections that never show the token", () => {
  it("cannot use up the program's descriptors: they are few at a time and closed quickly", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const page = await harness.open(app);
    const fds = () => readdirSync(`/proc/${app.child.pid}/fd`).length;
    const before = fds();

    const idle = await Promise.all(
      Array.from({ length: 400 }, () => new Promise<Socket>((resolve) => {
        const socket = createConnection({ host: "127.0.0.1", port: app.port }, () => resolve(socket));
        socket.on("error", () => {});
      })),
    );
    const closedByServer = idle.map((socket) => new Promise<void>((resolve) => socket.once("close", () => resolve())));
    await new Promise((settle) => setTimeout(settle, 500));
    expect(fds() - before).toBeLessThan(120);

    // A new terminal still starts meanwhile, through the page's open bridge.
    const started = await page.evaluate(() =>
      window.__ORMAVEL_BRIDGE__.invoke<{ id: number }>("pty_spawn", { rows: 24, cols: 80, cwd: null, termSessionId: null }),
    );
    expect(started.id).toBeGreaterThan(0);

    // Every idle connection is ended by the program within its short time limit, and the page loads again.
    await Promise.race([Promise.all(closedByServer), new Promise((_, fail) => setTimeout(() => fail(new Error("idle connections still open")), 60_000))]);
    expect((await request(app, `/?token=${app.token}`)).status).toBe(200);
  });

  it("never keep out a page that holds the token, however many are held open", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const holder = holdIdleConnections(app.port, 100);
    try {
      await expect.poll(() => holder.connected()).toBeGreaterThanOrEqual(100);
      const page = await harness.open(app);
      const pane = await typeInFocused(page, "echo loaded-$((6*7))");
      await waitForScreen(page, pane, /loaded-42/);
    } finally {
      holder.stop();
    }
  });
});

/** Keeps `count` connections open that never send a byte, opening another whenever the program closes one. */
function holdIdleConnections(port: number, count: number) {
  let stopped = false;
  let connected = 0;
  const sockets = new Set<Socket>();
  const open = () => {
    if (stopped) return;
    const socket = createConnection({ host: "127.0.0.1", port }, () => connected++);
    sockets.add(socket);
    socket.on("error", () => {});
    socket.once("close", () => {
      sockets.delete(socket);
      setImmediate(open);
    });
  };
  for (let i = 0; i < count; i++) open();
  return {
    connected: () => connected,
    stop() {
      stopped = true;
      for (const socket of sockets) socket.destroy();
    },
  };
}
