// The profile-jump palette's list: terminals in profile order with sibling numbers, the filter, and uptimes.
import type { Profile } from "../../settings/settingsRecords";
import type { TerminalEntry } from "../switcher/terminalEntries";

export interface JumpRow {
  entry: TerminalEntry;
  /** Ordinal among the terminals of its profile when that profile has several; else 0. */
  sibling: number;
}

/** Entries by their profile's place in the profile order (unknown profiles last), stable among equals. */
export function jumpRows(entries: readonly TerminalEntry[], profileOrder: readonly Profile[]): JumpRow[] {
  const place = (id: string) => {
    const at = profileOrder.findIndex((p) => p.id === id);
    return at < 0 ? profileOrder.length : at;
  };
  const sorted = entries
    .map((entry, i) => ({ entry, i }))
    .sort((a, b) => place(a.entry.profileId) - place(b.entry.profileId) || a.i - b.i)
    .map(({ entry }) => entry);
  const totals = new Map<string, number>();
  for (const entry of sorted) totals.set(entry.profileId, (totals.get(entry.profileId) ?? 0) + 1);
  const seen = new Map<string, number>();
  return sorted.map((entry) => {
    const n = (seen.get(entry.profileId) ?? 0) + 1;
    seen.set(entry.profileId, n);
    return { entry, sibling: (totals.get(entry.profileId) ?? 0) > 1 ? n : 0 };
  });
}

/** Whether the characters of the query occur in the text in the same order. */
export function holdsInOrder(text: string, query: string): boolean {
  let at = 0;
  for (const ch of text) if (at < query.length && ch === query[at]) at++;
  return at === query.length;
}

/** By profile name; when no name matches, by tab label instead. */
export function filterRows(rows: readonly JumpRow[], text: string): JumpRow[] {
  const query = text.trim().toLowerCase();
  if (query === "") return [...rows];
  const byName = rows.filter((row) => holdsInOrder(row.entry.profileName.toLowerCase(), query));
  if (byName.length > 0) return byName;
  return rows.filter((row) => holdsInOrder(row.entry.tabLabel.toLowerCase(), query));
}

type UptimeUnit = "days" | "hours" | "minutes" | "seconds";
const UNIT_LETTER: Record<UptimeUnit, string> = { days: "d", hours: "h", minutes: "m", seconds: "s" };

/** The two largest units that matter, the smaller one left out when 0. */
export function uptimeParts(totalSeconds: number): Partial<Record<UptimeUnit, number>> {
  const s = Math.max(0, Math.floor(Number.isFinite(totalSeconds) ? totalSeconds : 0));
  const days = Math.floor(s / 86400);
  const hours = Math.floor((s % 86400) / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  const pair = <A extends UptimeUnit, B extends UptimeUnit>(a: A, x: number, b: B, y: number) =>
    y > 0 ? { [a]: x, [b]: y } : { [a]: x };
  if (days > 0) return pair("days", days, "hours", hours);
  if (s >= 3600) return pair("hours", Math.floor(s / 3600), "minutes", minutes);
  if (s >= 60) return { minutes: Math.floor(s / 60) };
  return { seconds: s };
}

/** The letters form, for where the platform has no duration format. */
export function plainUptime(parts: Partial<Record<UptimeUnit, number>>): string {
  return (Object.keys(UNIT_LETTER) as UptimeUnit[])
    .filter((unit) => parts[unit] !== undefined)
    .map((unit) => `${parts[unit]}${UNIT_LETTER[unit]}`)
    .join(" ");
}

interface DurationFormatter {
  format(parts: Partial<Record<UptimeUnit, number>>): string;
}

export function formatUptime(seconds: number, lang: string): string {
  const parts = uptimeParts(seconds);
  try {
    const DurationFormat = (Intl as unknown as { DurationFormat?: new (lang: string, o: object) => DurationFormatter }).DurationFormat;
    if (DurationFormat) return new DurationFormat(lang, { style: "narrow" }).format(parts);
  } catch {
    // Falls through to the letters.
  }
  return plainUptime(parts);
}
