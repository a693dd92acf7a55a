import { afterEach, describe, expect, it } from "vitest";
import { createEmulator, type Emulator } from "./emulator";
import { PaneRecords } from "./paneRecords";
import { PaneSession, type SessionCallbacks, type SessionRecords } from "./paneSession";
import { resetLogFailureNoticeForTest } from "./logWriter";
import { bytesToBase64, LOG_FAILED_EVENT, type PtyPort, type SpawnRequest, type SpawnResult } from "./ptyCommands";
import { EXIT_EVENT, OUTPUT_EVENT, RESUMED_EVENT } from "./sessionEvents";
import { RECONNECTED_EVENT } from "../bridge";
import type { TerminalController } from "./terminalController";
import { MemoryRecordStore } from "./testing/memoryRecordStore";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";

/** A stand-in for the native side that the test drives step by step. */
class ScriptedPort implements PtyPort {
  readonly calls: [string, ...unknown[]][] = [];
  readonly acks: [number, number][] = [];
  private readonly handlers = new Map<string, Set<(p: unknown) => void>>();
  private answer: (r: SpawnResult) => void = () => {};
  private refuse: (why: string) => void = () => {};

  spawn(request: SpawnRequest) {
    this.calls.push(["spawn", request]);
    return new Promise<SpawnResult>((resolve, reject) => ([this.answer, this.refuse] = [resolve, reject]));
  }
  write = async (id: number, bytes: Uint8Array) => void this.calls.push(["write", id, new TextDecoder().decode(bytes)]);
  resize = async (id: number, rows: number, cols: number) => void this.calls.push(["resize", id, rows, cols]);
  kill = async (id: number) => void this.calls.push(["kill", id]);
  setLogName = async (id: number, name: string) => void this.calls.push(["setLogName", id, name]);
  ack = (id: number, bytes: number) => void this.acks.push([id, bytes]);
  private folderAnswers: ((folder: string) => void)[] = [];
  folder(id: number) {
    this.calls.push(["folder", id]);
    return new Promise<string>((resolve) => this.folderAnswers.push(resolve));
  }
  async answerFolder(folder: string) {
    this.folderAnswers.shift()!(folder);
    await settle();
  }
  async listen<T>(event: string, handler: (payload: T) => void) {
    const set = this.handlers.get(event) ?? new Set();
    this.handlers.set(event, set);
    set.add(handler as (p: unknown) => void);
    return () => void set.delete(handler as (p: unknown) => void);
  }

  emit(event: string, payload: unknown) {
    for (const handler of this.handlers.get(event) ?? []) handler(payload);
  }
  output(id: number, text: string) {
    this.emit(OUTPUT_EVENT, { id, data: bytesToBase64(new TextEncoder().encode(text)) });
  }
  listeners() {
    return [...this.handlers.values()].reduce((n, s) => n + s.size, 0);
  }
  async reply(result: Partial<SpawnResult> & { id: number }) {
    this.answer({ cwd: "", resumed: false, replay: "", ...result });
    await settle();
  }
  async fail() {
    this.refuse("起動できません");
    await settle();
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function screen(emulator: Emulator): Promise<string> {
  return new Promise((resolve) =>
    emulator.term.write("", () => {
      const buffer = emulator.term.buffer.active;
      const rows = Array.from({ length: buffer.length }, (_, i) => buffer.getLine(i)?.translateToString(true) ?? "");
      resolve(rows.join("\n").trim());
    }),
  );
}

function setUp(store?: MemoryRecordStore) {
  const port = new ScriptedPort();
  const emulator = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
  const records = store && new PaneRecords(emulator, "K", store);
  const seen = { controllers: [] as (TerminalController | null)[], cwd: [] as string[], exits: 0 };
  const callbacks: SessionCallbacks = {
    onCwd: (folder) => seen.cwd.push(folder),
    onExit: () => seen.exits++,
    onControllerChange: (c) => seen.controllers.push(c),
    onTitle: () => {},
  };
  const session = new PaneSession(emulator, port, () => callbacks, records);
  disposeAfter.push(() => emulator.term.dispose());
  return { port, emulator, seen, session };
}

const disposeAfter: (() => void)[] = [];
afterEach(() => disposeAfter.splice(0).forEach((d) => d()));

describe("a pane's session", () => {
  it("keeps output that arrives before the spawn reply, and only its own session's", async () => {
    const { port, emulator, session, seen } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    port.output(7, "early ");
    port.output(8, "someone else's ");
    await port.reply({ id: 7, cwd: "/home/u" });
    port.output(7, "late");
    port.output(8, "not mine");
    expect(await screen(emulator)).toBe("early late");
    expect(seen.cwd).toEqual(["/home/u"]);
    expect(seen.controllers).toHaveLength(1);
    expect(port.calls[0]).toEqual(["spawn", { rows: 24, cols: 80, termSessionId: "w0t0p0:X", persistent: false }]);
  });

  it("writes a resumed session's replay before anything that came live", async () => {
    const { port, emulator, session } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: true });
    await settle();
    port.output(3, "live");
    await port.reply({ id: 3, resumed: true, replay: bytesToBase64(new TextEncoder().encode("replayed ")) });
    expect(await screen(emulator)).toBe("replayed live");
  });

  it("kills a session whose reply comes after the pane closed, and never hands out a controller", async () => {
    const { port, session, seen } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    session.dispose();
    await port.reply({ id: 9 });
    expect(port.calls.slice(1)).toEqual([["kill", 9]]);
    expect(seen.controllers).toEqual([null]);
    expect(port.listeners()).toBe(0);
  });

  it("after the session ends: marks the screen, drops typing, and the controller still writes to the old id", async () => {
    const { port, emulator, session, seen } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    await port.reply({ id: 4 });
    emulator.term.input("a");
    port.emit(EXIT_EVENT, { id: 5 });
    expect(seen.exits).toBe(0);
    port.emit(EXIT_EVENT, { id: 4 });
    expect(seen.exits).toBe(1);
    expect(session.ptyId()).toBeNull();
    emulator.term.input("b");
    emulator.term.resize(100, 30);
    seen.controllers[0]!.write("c");
    expect(await screen(emulator)).toContain("[process exited]");
    expect(port.calls.slice(1)).toEqual([
      ["write", 4, "a"],
      ["write", 4, "c"],
    ]);
    session.dispose();
    expect(port.calls).not.toContainEqual(["kill", 4]);
  });

  it("sends size changes of a live session and kills it on disposal", async () => {
    const { port, emulator, session } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    emulator.term.resize(90, 20); // before the reply: told once the session exists
    await port.reply({ id: 2 });
    emulator.term.resize(100, 30);
    session.dispose();
    expect(port.calls.slice(1)).toEqual([
      ["resize", 2, 20, 90],
      ["resize", 2, 30, 100],
      ["kill", 2],
    ]);
    expect(port.listeners()).toBe(0);
  });

  it("keeps a size lent to a phone without resizing the session, until it is taken back", async () => {
    const { port, emulator, session, seen } = setUp();
    const lent: unknown[] = [];
    session.onLentChange = (size) => lent.push(size);
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    await port.reply({ id: 4 });
    seen.controllers[0]!.setSizeOverride({ cols: 60, rows: 20 });
    expect([emulator.term.cols, emulator.term.rows]).toEqual([60, 20]);
    emulator.term.resize(61, 21); // the phone resized the session itself
    seen.controllers[0]!.setSizeOverride(null);
    emulator.term.resize(100, 30);
    expect(lent).toEqual([{ cols: 60, rows: 20 }, null]);
    expect(session.sizeOverride()).toBeNull();
    expect(port.calls.slice(1)).toEqual([["resize", 4, 30, 100]]);
  });

  it("sends a size change made while an earlier screen is still being restored", async () => {
    const port = new ScriptedPort();
    const emulator = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
    disposeAfter.push(() => emulator.term.dispose());
    let restored = () => {};
    const records: SessionRecords = {
      started: () => new Promise<void>((resolve) => (restored = resolve)),
      logFailed: () => {},
      stop: () => {},
    };
    const callbacks: SessionCallbacks = { onCwd: () => {}, onExit: () => {}, onControllerChange: () => {}, onTitle: () => {} };
    const session = new PaneSession(emulator, port, () => callbacks, records);
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    await port.reply({ id: 3 });
    emulator.term.resize(70, 15);
    restored();
    await settle();
    expect(port.calls.slice(1)).toEqual([["resize", 3, 15, 70]]);
    session.dispose();
  });

  it("shows why when the spawn is refused, stops listening and drops what was typed", async () => {
    const { port, emulator, session, seen } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    emulator.term.input("ls\r");
    await port.fail();
    emulator.term.input("pwd\r");
    expect(await screen(emulator)).toBe("起動できません");
    expect(seen.controllers).toEqual([]);
    expect(port.listeners()).toBe(0);
    expect(port.calls.filter(([name]) => name === "write")).toEqual([]);
  });

  it("sends what was typed before the session existed first, in order", async () => {
    const { port, emulator, session } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    emulator.term.input("ec");
    await settle();
    emulator.term.input("ho ");
    session.send("ty");
    await port.reply({ id: 5 });
    emulator.term.input("ped\r");
    expect(port.calls.slice(1)).toEqual([
      ["write", 5, "ec"],
      ["write", 5, "ho "],
      ["write", 5, "ty"],
      ["write", 5, "ped\r"],
    ]);
  });

  it("takes output as bytes or base64 and acknowledges each batch only once the terminal has parsed it", async () => {
    const { port, emulator, session } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    await port.reply({ id: 2, note: "常駐にできないので、この場で開きました" });
    port.emit(OUTPUT_EVENT, { id: 2, data: new TextEncoder().encode("raw ") });
    port.output(2, "text");
    port.emit(OUTPUT_EVENT, { id: 2, data: 42 }); // neither: ignored
    expect(port.acks).toEqual([]); // xterm.js parses on a later tick
    expect(await screen(emulator)).toBe("常駐にできないので、この場で開きました\nraw text");
    expect(port.acks).toEqual([
      [2, 4],
      [2, 4],
    ]);
  });

  it("takes its session over when the bridge comes back and redraws from the replay, without what came before the marker", async () => {
    const { port, emulator, session, seen } = setUp();
    void session.start({ termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    await port.reply({ id: 4 });
    port.output(4, "old screen");
    port.emit(RECONNECTED_EVENT, null);
    await settle();
    port.output(4, "already in the replay");
    port.emit(RESUMED_EVENT, { id: 4 });
    port.output(4, " live");
    await port.reply({ id: 4, resumed: true, replay: bytesToBase64(new TextEncoder().encode("replayed")) });
    expect(await screen(emulator)).toBe("replayed live");
    expect(port.calls.filter(([name]) => name === "spawn")).toHaveLength(2);
    expect(seen.controllers).toHaveLength(1);
  });

  describe("never sends what the emulator answers to an earlier screen, and answers live output as before", () => {
    const QUERIES = "\x1b[c\x1b[6n\x1b]11;?\x07";
    const replay = bytesToBase64(new TextEncoder().encode(`vim${QUERIES}`));
    const roads: [string, (port: ScriptedPort, store: MemoryRecordStore) => Promise<void>][] = [
      ["a stored screen", (port) => port.reply({ id: 4 })],
      ["a replay at the start", (port) => port.reply({ id: 4, resumed: true, replay })],
      [
        "a replay after a cut",
        async (port) => {
          await port.reply({ id: 4 });
          port.emit(RECONNECTED_EVENT, null);
          await settle();
          port.emit(RESUMED_EVENT, { id: 4 });
          await port.reply({ id: 4, resumed: true, replay });
        },
      ],
    ];
    it.each(roads)("%s", async (_, reach) => {
      const store = new MemoryRecordStore();
      store.screens.set("K", `earlier\r\nvim${QUERIES}`);
      const { port, emulator, session } = setUp(store);
      void session.start({ termSessionId: "w0t0p0:K", persistent: false });
      await settle();
      await reach(port, store);
      await screen(emulator);
      expect(port.calls.filter(([name]) => name === "write")).toEqual([]);

      port.output(4, "\x1b[5n");
      await screen(emulator);
      expect(port.calls.filter(([name]) => name === "write")).toEqual([["write", 4, "\x1b[0n"]]);
    });
  });

  it("starts a shell that did not outlast a cut in the folder the old shell reported last", async () => {
    const { port, emulator, session, seen } = setUp();
    void session.start({ cwd: "/start", termSessionId: "w0t0p0:X", persistent: false });
    await settle();
    await port.reply({ id: 4 });
    port.output(4, "\x1b]7;file://h/home/u/a%20b\x07$ ");
    await screen(emulator);
    expect(seen.cwd).toEqual(["/home/u/a b"]);
    port.emit(RECONNECTED_EVENT, null);
    await settle();
    expect(port.calls.filter(([name]) => name === "spawn").map(([, request]) => (request as SpawnRequest).cwd)).toEqual([
      "/start",
      "/home/u/a b",
    ]);
    await port.reply({ id: 9 });
    expect(seen.controllers.at(-1)?.ptyId()).toBe(9);
  });

  it("follows the folder of a shell that reports none, one question at a time, until the shell reports its own", async () => {
    const { port, emulator, session, seen } = setUp();
    const start = session.start({ termSessionId: "K", persistent: false });
    await settle();
    await port.reply({ id: 1, cwd: "/home/u" });
    await start;
    const questions = () => port.calls.filter(([name]) => name === "folder");
    expect(seen.cwd).toEqual(["/home/u"]);

    port.output(1, "$ ");
    port.output(1, "cd /tmp\r\n");
    port.output(1, "$ ");
    await settle();
    expect(questions()).toEqual([["folder", 1]]);
    await port.answerFolder("/tmp");
    expect(seen.cwd).toEqual(["/home/u", "/tmp"]);
    // Output came while the question was out: asked once more, and the same folder is not told again.
    expect(questions()).toHaveLength(2);
    await port.answerFolder("/tmp");
    expect(seen.cwd).toEqual(["/home/u", "/tmp"]);
    expect(questions()).toHaveLength(2);

    // From the shell's own report on, the system is not asked, and a late answer is dropped.
    port.output(1, "\x1b]7;file://host/srv/www\x07$ ");
    await screen(emulator);
    await port.answerFolder("/elsewhere");
    port.output(1, "ls\r\n$ ");
    await screen(emulator);
    expect(seen.cwd).toEqual(["/home/u", "/tmp", "/srv/www"]);
    expect(questions()).toHaveLength(3);
  });

  it("shows the stored screen above what the shell printed before the reply and saves at the end", async () => {
    const store = new MemoryRecordStore();
    store.screens.set("K", "earlier one\r\nearlier two");
    const { port, emulator, session } = setUp(store);
    void session.start({ termSessionId: "w0t0p0:K", persistent: false });
    await settle();
    port.output(6, "$ ");
    await port.reply({ id: 6 });
    port.output(6, "ls\r\n");
    expect((await screen(emulator)).split("\n")).toEqual([
      "earlier one",
      "earlier two",
      "─\u2063─────── ここまでが前回の画面です ────────",
      "$ ls",
    ]);

    session.dispose();
    expect(store.saves).toEqual([["K", expect.stringContaining("$ ls")]]);
    expect(store.saves[0][1]).not.toContain("earlier");
  });
  it("spawns with the pane's log name and sends each later switch to its session, also one made before the reply", async () => {
    const { port, session } = setUp();
    void session.start({ termSessionId: "w0t0p0:L", persistent: false, logName: "work" });
    await settle();
    session.setLogName("play");
    await port.reply({ id: 3 });
    session.setLogName("play");
    session.setLogName("");
    expect(port.calls.filter(([name]) => name === "spawn" || name === "setLogName")).toEqual([
      ["spawn", { rows: 24, cols: 80, termSessionId: "w0t0p0:L", persistent: false, logName: "work" }],
      ["setLogName", 3, "play"],
      ["setLogName", 3, ""],
    ]);
    session.dispose();
  });

  it("shows the failure of its own session's log and ignores other sessions' and malformed reports", async () => {
    resetLogFailureNoticeForTest();
    const { port, emulator, session } = setUp(new MemoryRecordStore());
    void session.start({ termSessionId: "w0t0p0:F", persistent: false, logName: "work" });
    await settle();
    await port.reply({ id: 4 });
    for (const payload of [{ id: 9, message: "other" }, { id: 4 }, null, { id: 4, message: "disk full" }])
      port.emit(LOG_FAILED_EVENT, payload);
    expect((await screen(emulator)).split("\n").filter((row) => row.includes("ログ"))).toEqual([
      "[ログを書けませんでした: disk full]",
    ]);
    session.dispose();
    expect(port.listeners()).toBe(0);
  });
});
