// Every stored preference as one JSON document, and reading such a document back.
import { isRecord, ownStoredKeys, readStored, removeStored, STORAGE_PREFIX, writeStored } from "./storage";

/** The stored texts go in unparsed, so the document carries them exactly. */
export function buildExportDocument(): string {
  const data: Record<string, string> = {};
  for (const key of ownStoredKeys()) {
    const value = readStored(key);
    if (value !== null) data[key] = value;
  }
  return JSON.stringify({ app: "ormavel", kind: "settings-export", version: 1, data }, null, 2);
}

export function exportFileName(date = new Date()): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `ormavel-settings-${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}.json`;
}

export type ImportError = "not-json" | "not-ormavel";

/** The stored texts an import document carries, or why it is not one; nothing is written. */
export function readImportDocument(text: string): { ok: true; entries: [string, string][] } | { ok: false; error: ImportError } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { ok: false, error: "not-json" };
  }
  const data = isRecord(parsed) ? parsed.data : undefined;
  if (!isRecord(data)) return { ok: false, error: "not-ormavel" };
  const entries = Object.entries(data).filter(
    (entry): entry is [string, string] => entry[0].startsWith(STORAGE_PREFIX) && typeof entry[1] === "string",
  );
  return { ok: true, entries };
}

/** Mode "replace" drops every present preference first; any other mode merges. */
export function applyImport(entries: readonly [string, string][], mode: string): void {
  if (mode === "replace") {
    for (const key of ownStoredKeys()) removeStored(key);
    for (const [key, value] of entries) writeStored(key, value);
    return;
  }
  for (const [key, value] of entries) {
    const present = readStored(key);
    writeStored(key, present === null ? value : mergeStoredValues(present, value));
  }
}

function parseObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return isRecord(value) ? value : null;
  } catch {
    return null;
  }
}

const idOf = (item: unknown) => (isRecord(item) ? item.id : undefined);

/** An item's JSON text without the members that differ between copies of it. */
function itemIdentity(item: unknown): string {
  if (!isRecord(item)) return JSON.stringify(item);
  const rest = { ...item };
  delete rest.id;
  delete rest.createdAt;
  return JSON.stringify(rest);
}

/** The present value with what the imported one adds; present values always win. */
export function mergeStoredValues(present: string, imported: string): string {
  const P = parseObject(present);
  const I = parseObject(imported);
  if (!P || !I) return present;
  if (Array.isArray(P.profiles) && Array.isArray(I.profiles)) {
    const ids = new Set(P.profiles.map(idOf));
    const names = new Set(P.profiles.map((p) => (isRecord(p) ? p.name : undefined)));
    const added = I.profiles.filter((p: unknown) => isRecord(p) && !ids.has(p.id) && !names.has(p.name));
    return JSON.stringify({ ...P, profiles: [...P.profiles, ...added] });
  }
  if (Array.isArray(P.items) && Array.isArray(I.items)) {
    const ids = new Set<unknown>(P.items.map(idOf).filter((id) => id !== undefined));
    const identities = new Set(P.items.map(itemIdentity));
    const added = I.items.filter(
      (item) => !identities.has(itemIdentity(item)) && !(isRecord(item) && ids.has(item.id)),
    );
    return JSON.stringify({ ...P, items: [...P.items, ...added] });
  }
  return JSON.stringify({ ...I, ...P });
}
