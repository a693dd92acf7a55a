import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";
import { createEmulator, type Emulator } from "./emulator";
import { resetLogFailureNoticeForTest } from "./logWriter";
import { PaneRecords } from "./paneRecords";
import { MemoryRecordStore } from "./testing/memoryRecordStore";

const FULL_DISK = "ログを書けません: No space left on device";
const NOTICE = `[ログを書けませんでした: ${FULL_DISK}]`;

async function screenRows(emulator: Emulator): Promise<string[]> {
  const written = new Promise<void>((resolve) => emulator.term.write("", resolve));
  await vi.advanceTimersByTimeAsync(100);
  await written;
  const buffer = emulator.term.buffer.active;
  return Array.from({ length: buffer.length }, (_, i) => buffer.getLine(i)?.translateToString(true) ?? "").filter(Boolean);
}

const emulators: Emulator[] = [];
const newEmulator = () => {
  const emulator = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
  emulators.push(emulator);
  return emulator;
};
beforeEach(() => {
  vi.useFakeTimers();
  resetLogFailureNoticeForTest();
});
afterEach(() => {
  for (const emulator of emulators.splice(0)) emulator.term.dispose();
  vi.useRealTimers();
});

describe("a pane's records", () => {
  it("write one faint line into the terminal when the log cannot be written, however many batches fail", async () => {
    const emulator = newEmulator();
    const records = new PaneRecords(emulator, "", new MemoryRecordStore());
    emulator.term.write("$ make\r\n");
    records.logFailed(FULL_DISK);
    emulator.term.write("building\r\n");
    records.logFailed(FULL_DISK);
    expect(await screenRows(emulator)).toEqual(["$ make", NOTICE, "building"]);
    records.stop();
  });

  it("leave the notice to a later pane when theirs has closed, and no pane tells it twice in a run", async () => {
    const [closed, first, second] = [newEmulator(), newEmulator(), newEmulator()];
    const closedRecords = new PaneRecords(closed, "", new MemoryRecordStore());
    closedRecords.stop();
    closedRecords.logFailed(FULL_DISK);
    new PaneRecords(first, "", new MemoryRecordStore()).logFailed(FULL_DISK);
    new PaneRecords(second, "", new MemoryRecordStore()).logFailed(FULL_DISK);
    expect(await screenRows(closed)).toEqual([]);
    expect(await screenRows(first)).toEqual([NOTICE]);
    expect(await screenRows(second)).toEqual([]);
  });
});
