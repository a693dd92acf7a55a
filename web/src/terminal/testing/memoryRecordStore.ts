// The record commands kept in memory, for tests: snapshots by key, and every call as it came.
import type { RecordStore } from "../recordCommands";

export class MemoryRecordStore implements RecordStore {
  readonly screens = new Map<string, string>();
  readonly loads: string[] = [];
  readonly saves: [key: string, contents: string][] = [];
  readonly sweeps: (["logs", number] | ["screens", string[]])[] = [];
  failSaves = false;

  async loadScreen(key: string) {
    this.loads.push(key);
    return this.screens.get(key) ?? "";
  }
  async saveScreen(key: string, contents: string) {
    this.saves.push([key, contents]);
    if (this.failSaves) throw new Error("画面の控えの書き込み失敗: disk full");
    this.screens.set(key, contents);
  }
  async sweepLogs(keepDays: number) {
    this.sweeps.push(["logs", keepDays]);
    return 0;
  }
  async sweepScreens(keep: string[]) {
    this.sweeps.push(["screens", keep]);
    return 0;
  }
}
