// The memory panel's figures: the sessions' statistics as the native side reports them, paired with
// the window's panes, heaviest first.
import type { PaneEntry } from "../paneList";

export interface MemStat {
  id: number;
  rssBytes: number;
  cpuPercent: number;
  processCount: number;
  startedAt: number;
}

export interface MemoryRow {
  entry: PaneEntry;
  stat: MemStat | undefined;
}

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

export function formatBytes(n: number): string {
  if (n >= GB) return `${(n / GB).toFixed(2)} GB`;
  if (n >= MB) return `${Math.round(n / MB)} MB`;
  return `${Math.round(n / KB)} KB`;
}

export function formatCpu(p: number): string {
  if (!Number.isFinite(p) || p <= 0) return "0%";
  return p >= 10 ? `${Math.round(p)}%` : `${p.toFixed(1)}%`;
}

const isCount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

/** The reply's rows by session id; rows of the wrong shape are left out, a reply that is no list gives null. */
export function parseMemStats(reply: unknown): Map<number, MemStat> | null {
  if (!Array.isArray(reply)) return null;
  const rows = new Map<number, MemStat>();
  for (const row of reply) {
    if (typeof row !== "object" || row === null) continue;
    const { id, rssBytes, cpuPercent, processCount, startedAt } = row as Record<string, unknown>;
    if (!Number.isInteger(id) || !isCount(rssBytes) || !isCount(cpuPercent) || !isCount(processCount)) continue;
    rows.set(id as number, { id: id as number, rssBytes, cpuPercent, processCount, startedAt: isCount(startedAt) ? startedAt : 0 });
  }
  return rows;
}

/** By CPU, then memory, both descending; a pane without figures counts −1 and so comes last. Ties keep the list's order. */
export function memoryRows(entries: readonly PaneEntry[], stats: ReadonlyMap<number, MemStat>): MemoryRow[] {
  const rows = entries.map((entry) => ({ entry, stat: entry.ptyId === null ? undefined : stats.get(entry.ptyId) }));
  const cpu = (row: MemoryRow) => row.stat?.cpuPercent ?? -1;
  const rss = (row: MemoryRow) => row.stat?.rssBytes ?? -1;
  return rows.sort((a, b) => cpu(b) - cpu(a) || rss(b) - rss(a));
}

export const totalBytes = (rows: readonly MemoryRow[]) => rows.reduce((sum, row) => sum + (row.stat?.rssBytes ?? 0), 0);
