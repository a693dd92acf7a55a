import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";
import { createEmulator, type Emulator } from "./emulator";
import { resetLogFailureNoticeForTest } from "./logWriter";
import { PaneRecords } from "./paneRecords";
import { MemoryRecordStore } from "./testing/memoryRecordStore";

class FullDiskStore extends MemoryRecordStore {
  override async appendLog(profile: string, day: string, text: string) {
    await super.appendLog(profile, day, text);
    throw "ログを書けません: No space left on device";
  }
}

async function screenRows(emulator: Emulator): Promise<string[]> {
  const written = new Promise<void>((resolve) => emulator.term.write("", resolve));
  await vi.advanceTimersByTimeAsync(100);
  await written;
  const buffer = emulator.term.buffer.active;
  return Array.from({ length: buffer.length }, (_, i) => buffer.getLine(i)?.translateToString(true) ?? "").filter(Boolean);
}

let emulator: Emulator;
beforeEach(() => {
  vi.useFakeTimers();
  resetLogFailureNoticeForTest();
  emulator = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
});
afterEach(() => {
  emulator.term.dispose();
  vi.useRealTimers();
});

describe("a pane's records", () => {
  it("write one faint line into the terminal when the log cannot be written, however many batches fail", async () => {
    const store = new FullDiskStore();
    const records = new PaneRecords(emulator, "", () => "work", store);
    for (const text of ["$ make\n", "building\n"]) {
      emulator.term.write(text.replace("\n", "\r\n"));
      records.output(new TextEncoder().encode(text));
      await vi.advanceTimersByTimeAsync(3_000);
    }
    expect(store.appends).toHaveLength(2);
    expect(await screenRows(emulator)).toEqual([
      "$ make",
      "[ログを書けませんでした: ログを書けません: No space left on device]",
      "building",
    ]);
    records.stop();
  });
});
