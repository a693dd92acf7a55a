import { describe, expect, it } from "vitest";
import type { PaneEntry } from "../paneList";
import { formatBytes, formatCpu, memoryRows, parseMemStats, totalBytes, type MemStat } from "./memoryStats";

describe("the memory panel's figures", () => {
  it.each<[number, string]>([
    [1536, "2 KB"],
    [5_242_880, "5 MB"],
    [1_610_612_736, "1.50 GB"],
    [0, "0 KB"],
  ])("formatBytes(%d) is %s", (n, text) => expect(formatBytes(n)).toBe(text));

  it.each<[number, string]>([
    [0.04, "0.0%"],
    [9.9, "9.9%"],
    [10, "10%"],
    [12.6, "13%"],
    [0, "0%"],
    [-3, "0%"],
    [Number.NaN, "0%"],
    [Number.POSITIVE_INFINITY, "0%"],
  ])("formatCpu(%d) is %s", (p, text) => expect(formatCpu(p)).toBe(text));
});

const entry = (paneId: number, ptyId: number | null): PaneEntry => ({
  paneId,
  name: `tab ${paneId}`,
  cwd: "",
  ptyId,
  running: false,
  tabLabel: `tab ${paneId}`,
  tabIndex: 0,
  paneTitle: "",
});
const stat = (id: number, cpuPercent: number, rssBytes: number): MemStat => ({ id, cpuPercent, rssBytes, processCount: 1, startedAt: 0 });

describe("the memory panel's rows", () => {
  it("sorts by CPU, then memory; panes without figures last, ties in list order", () => {
    const entries = [entry(0, null), entry(1, 11), entry(2, 12), entry(3, 13), entry(4, 14), entry(5, 15)];
    // 14 has no row in the answer; 11 and 15 are equal.
    const stats = new Map([stat(11, 1, 100), stat(12, 1, 300), stat(13, 50, 1), stat(15, 1, 100)].map((s) => [s.id, s]));
    const rows = memoryRows(entries, stats);
    expect(rows.map((r) => r.entry.paneId)).toEqual([3, 2, 1, 5, 0, 4]);
    expect(totalBytes(rows)).toBe(501);
  });

  it("reads only well-formed rows of a list", () => {
    expect(parseMemStats({ rows: [] })).toBeNull();
    const rows = parseMemStats([
      { id: 1, rssBytes: 2048, cpuPercent: 0.5, processCount: 2, startedAt: 1700000000 },
      { id: 2, rssBytes: "2048", cpuPercent: 0, processCount: 1, startedAt: 0 },
      { id: 3.5, rssBytes: 1, cpuPercent: 0, processCount: 1, startedAt: 0 },
      { id: 4, rssBytes: 1, cpuPercent: 0, processCount: 1, startedAt: "soon" },
      null,
      7,
    ]);
    expect([...rows!.keys()]).toEqual([1, 4]);
    expect(rows!.get(4)!.startedAt).toBe(0);
  });
});
