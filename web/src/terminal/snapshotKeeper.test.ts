import type { SerializeAddon } from "@xterm/addon-serialize";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";
import { createEmulator, type Emulator } from "./emulator";
import { restoreMarker, snapshotText, startSnapshotKeeper, worthKeeping } from "./snapshotKeeper";
import { MemoryRecordStore } from "./testing/memoryRecordStore";

const KEY = "0A1B2C3D-0000-4000-A000-000000000000";
const PERIOD_MS = 8_000;

const emulators: Emulator[] = [];
function emulator(): Emulator {
  const made = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
  emulators.push(made);
  return made;
}

/** Resolves once the emulator has parsed the text. */
const written = ({ term }: Emulator, text: string) => new Promise<void>((resolve) => term.write(text, resolve));

function rows({ term }: Emulator): string[] {
  const buffer = term.buffer.active;
  const all = Array.from({ length: buffer.length }, (_, i) => buffer.getLine(i)?.translateToString(true).trimEnd() ?? "");
  while (all.length > 0 && all[all.length - 1] === "") all.pop();
  return all;
}

beforeEach(() => vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] }));
afterEach(() => {
  vi.useRealTimers();
  for (const { term } of emulators.splice(0)) term.dispose();
});

describe("what a screen snapshot holds", () => {
  it.each<[string, string, boolean]>([
    ["two lines", "$ make\r\nok", true],
    ["one line of output", "build finished", true],
    ["a lone zsh prompt", "user@host ~ %", false],
    ["a lone prompt in colour, behind blanks", "\x1b[1;32mhost\x1b[0m:~$   \r\n\r\n", false],
    ["a lone fancy prompt", "~/src ❯", false],
    ["escapes, titles and markers only", "\x1b]0;title\x07\x1b[?25l\x1b(B\x1b=\u2063\r\n  ", false],
    ["nothing", "", false],
  ])("%s: worth keeping %s", (_, text, keep) => expect(worthKeeping(text)).toBe(keep));

  it("leaves out a full-screen program's screen and the terminal modes, so a new shell starts plain", async () => {
    const running = emulator();
    await written(running, "$ echo before\r\nbefore\r\n$ vim notes\r\n");
    // The program takes the alternate screen and asks for mouse reports, bracketed paste and application keys.
    await written(running, "\x1b[?1049h\x1b[?1000h\x1b[?1006h\x1b[?2004h\x1b[?1h\x1b=\x1b[H~ vim screen ~");
    expect(running.term.buffer.active.type).toBe("alternate");

    const snapshot = snapshotText(running.serializer);
    expect(snapshot).toContain("before");
    expect(snapshot).not.toContain("vim screen");
    expect(snapshot).not.toMatch(/\x1b\[\?\d+[hl]|\x1b=/);

    const next = emulator();
    await written(next, snapshot + restoreMarker() + "$ ");
    expect(next.term.buffer.active.type).toBe("normal");
    expect(next.term.modes).toMatchObject({
      mouseTrackingMode: "none",
      bracketedPasteMode: false,
      applicationCursorKeysMode: false,
      applicationKeypadMode: false,
    });
    expect(rows(next)).toEqual(expect.arrayContaining(["$ echo before", "before", "$ vim notes", "$"]));
  });

  it("holds only what follows the last restore marker, and nothing when no line follows it", () => {
    const serializing = (text: string) => ({ serialize: () => text }) as unknown as SerializeAddon;
    expect(snapshotText(serializing("old\r\n" + restoreMarker() + "new\r\n"))).toBe("new\r\n");
    expect(snapshotText(serializing("old\r\n\x1b[2m\u2063──── marker"))).toBe("");
  });
});

/** A keeper for a fresh emulator, with `stored` under its key. */
function keeping(stored: string | null, restore = true) {
  const store = new MemoryRecordStore();
  if (stored !== null) store.screens.set(KEY, stored);
  const pane = emulator();
  const keeper = startSnapshotKeeper(pane.write, pane.serializer, KEY, restore, store);
  return { store, pane, keeper };
}

describe("the snapshot keeper", () => {
  it("shows a stored screen under the marker, then saves only what came after it, when it changed", async () => {
    const { store, pane, keeper } = keeping("earlier one\r\nearlier two\r\n");
    await keeper.restored;
    await written(pane, "$ fresh");
    const shown = rows(pane);
    expect(shown.slice(0, 2)).toEqual(["earlier one", "earlier two"]);
    expect(shown.at(-2)).toMatch(/^─\u2063─{7} ここまでが前回の画面です ─{8}$/);
    expect(shown.at(-1)).toBe("$ fresh");

    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    expect(store.saves).toHaveLength(1);
    const [key, saved] = store.saves[0];
    expect(key).toBe(KEY);
    expect(saved).toContain("$ fresh");
    expect(saved).not.toContain("earlier");

    await vi.advanceTimersByTimeAsync(PERIOD_MS); // unchanged: not saved again
    await written(pane, " && echo more\r\nmore");
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    expect(store.saves).toHaveLength(2);
    expect(store.saves[1][1]).toContain("more");

    keeper.stop(); // the last save comes whether or not the screen changed
    await vi.advanceTimersByTimeAsync(PERIOD_MS * 2);
    expect(store.saves).toHaveLength(3);
    expect(store.saves[2]).toEqual(store.saves[1]);
  });

  it("writes a stored screen through the emulator's guard: a huge repeat count in the file fills the screen, no more", async () => {
    const { pane, keeper } = keeping("earlier\r\nx\x1b[2147483647b");
    await keeper.restored;
    await written(pane, "$ ");
    const shown = rows(pane);
    expect(shown[0]).toBe("earlier");
    expect(shown.filter((line) => line === "x".repeat(pane.term.cols)).length).toBe(pane.term.rows);
    expect(shown.at(-2)).toMatch(/ここまでが前回の画面です/);
    expect(shown.at(-1)).toBe("$");
  });

  it("neither restores nor saves a lone prompt", async () => {
    const { store, pane, keeper } = keeping("user@host ~ %");
    await keeper.restored;
    await written(pane, "user@host ~ %");
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    keeper.stop();
    expect(rows(pane)).toEqual(["user@host ~ %"]);
    expect(store.saves).toEqual([]);
  });

  it("for a resumed session reads nothing back, and saves as usual", async () => {
    const { store, pane, keeper } = keeping("earlier one\r\nearlier two", false);
    await keeper.restored;
    await written(pane, "replayed\r\n$ ");
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    expect(store.loads).toEqual([]);
    expect(rows(pane)).toEqual(["replayed", "$"]);
    expect(store.saves.map(([, text]) => text)).toEqual([expect.stringContaining("replayed")]);
    keeper.stop();
  });

  it("tries a failed save again at the next tick", async () => {
    const { store, pane, keeper } = keeping(null);
    await keeper.restored;
    await written(pane, "one\r\ntwo");
    store.failSaves = true;
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    store.failSaves = false;
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    expect(store.saves).toHaveLength(2);
    expect(store.screens.get(KEY)).toContain("two");
    keeper.stop();
  });

  it("stopped before the stored screen arrives: shows nothing, saves nothing and never ticks", async () => {
    const { store, pane, keeper } = keeping("earlier one\r\nearlier two");
    keeper.stop();
    await keeper.restored;
    await vi.advanceTimersByTimeAsync(PERIOD_MS);
    expect(rows(pane)).toEqual([]);
    expect(store.saves).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });
});
