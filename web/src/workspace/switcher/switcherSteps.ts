// Where the switcher's highlight goes on a step, a row step, and which modifier holds it open.
import type { TabGroup } from "./terminalEntries";

export type SwitcherLayout = "grid" | "list";

/** The next highlight, or null when there is nothing to switch to. */
export function stepFrom(count: number, from: number, d: number): number | null {
  if (count < 2) return null;
  return (((from + d) % count) + count) % count;
}

/** To the same place in the next or previous tab's group (its last entry when that group is shorter). */
export function stepRowFrom(groups: readonly TabGroup[], count: number, from: number, d: number, layout: SwitcherLayout): number | null {
  if (layout === "list") return stepFrom(count, from, d);
  if (groups.length < 2) return null;
  const g = Math.max(0, groups.findIndex((group) => group.indexes.includes(from)));
  const place = groups[g].indexes.indexOf(from);
  const target = groups[(((g + d) % groups.length) + groups.length) % groups.length].indexes;
  return target[Math.min(Math.max(place, 0), target.length - 1)];
}

/** The modifier whose release commits, as KeyboardEvent.key names it. */
export type HoldKey = "Alt" | "Meta" | "Control";

/** From the key of the next-terminal action: Alt first, then Super, then Ctrl; none without them. */
export function holdKeyOf(combo: string): HoldKey | null {
  const parts = combo.split("+");
  if (parts.includes("alt")) return "Alt";
  if (parts.includes("cmd")) return "Meta";
  if (parts.includes("ctrl")) return "Control";
  return null;
}

/** Whether the hold key is still down during this key event. */
export function holdKeyDown(key: HoldKey, event: Pick<KeyboardEvent, "altKey" | "metaKey" | "ctrlKey">): boolean {
  return key === "Alt" ? event.altKey : key === "Meta" ? event.metaKey : event.ctrlKey;
}

/** The hold key as the keys table writes it. */
export function holdKeyName(key: HoldKey): string {
  return key === "Alt" ? "Alt" : key === "Meta" ? "Super" : "Ctrl";
}
