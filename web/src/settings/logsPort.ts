// The terminal log commands the Logs tab uses, with the usage reply checked field by field.
import { invoke, writeClipboardText } from "../bridge";
import { isRecord } from "./storage";

export interface ProfileUsage {
  name: string;
  bytes: number;
  days: number;
}

export interface LogUsage {
  totalBytes: number;
  fileCount: number;
  dir: string;
  profiles: ProfileUsage[];
}

const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);

export function readLogUsage(reply: unknown): LogUsage {
  const r = isRecord(reply) ? reply : {};
  return {
    totalBytes: count(r.totalBytes),
    fileCount: count(r.fileCount),
    dir: typeof r.dir === "string" ? r.dir : "",
    profiles: (Array.isArray(r.profiles) ? r.profiles : []).flatMap((p): ProfileUsage[] =>
      isRecord(p) && typeof p.name === "string" ? [{ name: p.name, bytes: count(p.bytes), days: count(p.days) }] : [],
    ),
  };
}

export interface LogsPort {
  usage(): Promise<LogUsage>;
  sweep(keepDays: number): Promise<unknown>;
  clear(): Promise<unknown>;
  /** The written file's path. */
  exportFile(profile: string): Promise<string>;
  exportText(profile: string): Promise<string>;
  copy(text: string): Promise<unknown>;
  reveal(path: string): Promise<unknown>;
  openFolder(path: string): Promise<unknown>;
}

export const bridgeLogsPort: LogsPort = {
  usage: () => invoke<unknown>("termlog_usage").then(readLogUsage),
  sweep: (keepDays) => invoke("termlog_sweep", { keepDays }),
  clear: () => invoke("termlog_clear"),
  exportFile: (profile) => invoke<string>("termlog_export_file", { profile }),
  exportText: (profile) => invoke<string>("termlog_export_text", { profile }),
  copy: (text) => writeClipboardText(text),
  reveal: (path) => invoke("builtin.opener.reveal_item_in_dir", { path }),
  openFolder: (path) => invoke("open_external", { target: `file://${path}` }),
};

/** Bytes as KB and MB to the nearest whole number, GB with two decimals. */
export function sizeText(bytes: number): string {
  if (bytes >= 1024 ** 3) return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
  if (bytes >= 1024 ** 2) return `${Math.round(bytes / 1024 ** 2)} MB`;
  return `${Math.round(bytes / 1024)} KB`;
}
