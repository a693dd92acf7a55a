import { describe, expect, it } from "vitest";
import { processRunning, useHarness } from "./harness";

declare global {
  interface Window {
    /** Output text per session id, and the ids whose output ended, as this page heard them. */
    __pty: { output: Record<number, string>; exited: number[] };
  }
}

interface SpawnResult {
  id: number;
  cwd: string;
  resumed: boolean;
  replay: string;
}

const harness = useHarness();

/** Starts listening to the session events, then spawns a shell in this page's window. */
const listenAndSpawn = async (): Promise<SpawnResult> => {
  const bridge = window.__ORMAVEL_BRIDGE__;
  window.__pty = { output: {}, exited: [] };
  // Raw bytes from the socket's binary frames, as one character per byte.
  await bridge.listen<{ id: number; data: Uint8Array }>("pty://output", ({ id, data }) => {
    window.__pty.output[id] = (window.__pty.output[id] ?? "") + String.fromCharCode(...data);
  });
  await bridge.listen<{ id: number }>("pty://exit", ({ id }) => window.__pty.exited.push(id));
  return bridge.invoke<SpawnResult>("pty_spawn", { rows: 24, cols: 80, cwd: null, termSessionId: null });
};

const type = ({ id, text }: { id: number; text: string }) =>
  window.__ORMAVEL_BRIDGE__.invoke("pty_write", { id, data: btoa(text) });

const outputOf = (id: number) => window.__pty.output[id] ?? "";

describe("terminal sessions over the browser transport", () => {
  it("runs a typed command and sends its output to the window that spawned the shell only", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const main = await harness.open(app);
    const w2 = await harness.open(app, "w2");
    await w2.evaluate(listenAndSpawn);
    const session = await main.evaluate(listenAndSpawn);
    // Each page's workspace spawns its own pane shells as well, so the id is not known beforehand.
    expect(session).toEqual({ id: expect.any(Number), cwd: app.folders.env.HOME, resumed: false, replay: "", note: "", shell: "sh" });

    await main.evaluate(type, { id: session.id, text: "echo e2e''-$((6 * 7))\n" });
    await main.waitForFunction((id) => window.__pty.output[id]?.includes("e2e-42"), session.id);
    expect(await w2.evaluate(outputOf, session.id)).toBe("");

    expect(await main.evaluate((id) => window.__ORMAVEL_BRIDGE__.invoke("pty_kill", { id }), session.id)).toBeNull();
    await main.waitForFunction((id) => window.__pty.exited.includes(id), session.id);
  });

  it("ends the shells of a window whose page has gone", async () => {
    const app = await harness.start({ env: { SHELL: "/bin/sh" } });
    const w2 = await harness.open(app, "w2");
    const session = await w2.evaluate(listenAndSpawn);
    await w2.evaluate(type, { id: session.id, text: "echo pid=$$.\n" });
    await w2.waitForFunction((id) => /pid=\d+\./.test(window.__pty.output[id] ?? ""), session.id);
    const pid = Number(/pid=(\d+)\./.exec(await w2.evaluate(outputOf, session.id))![1]);
    expect(processRunning(pid)).toBe(true);

    // A closed page may still be a reloading one: its shells end once the 20 s grace has passed.
    await w2.context().close();
    await expect.poll(() => processRunning(pid)).toBe(false);
  }, 90_000);
});
