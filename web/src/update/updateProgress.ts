// The download's percentage from the core's "update://progress" events, read field by field.

export const UPDATE_PROGRESS_EVENT = "update://progress";

export interface DownloadCount {
  total: number; // 0 while the length is unknown
  received: number;
}

export type ProgressStep =
  | { kind: "count"; count: DownloadCount }
  | { kind: "finished" }
  | { kind: "failed" }
  | { kind: "ignored" };

const byteCount = (value: unknown): number | null =>
  typeof value === "number" && Number.isSafeInteger(value) && value >= 0 ? value : null;

/** What one event does to the running count; anything malformed is ignored. */
export function stepOf(count: DownloadCount, payload: unknown): ProgressStep {
  if (typeof payload !== "object" || payload === null) return { kind: "ignored" };
  const { event, contentLength, chunkLength } = payload as Record<string, unknown>;
  if (event === "finished") return { kind: "finished" };
  if (event === "failed") return { kind: "failed" };
  if (event === "started") {
    const total = byteCount(contentLength);
    return total === null ? { kind: "ignored" } : { kind: "count", count: { total, received: 0 } };
  }
  if (event === "progress") {
    const chunk = byteCount(chunkLength);
    return chunk === null ? { kind: "ignored" } : { kind: "count", count: { ...count, received: count.received + chunk } };
  }
  return { kind: "ignored" };
}

/** 0 to 100; 0 while the total is unknown. */
export function percentOf({ total, received }: DownloadCount): number {
  return total > 0 ? Math.min(100, Math.round((received / total) * 100)) : 0;
}
