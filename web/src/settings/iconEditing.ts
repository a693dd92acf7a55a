// What each control of the tab-icon group makes of the current icon string.
import { buildChipIcon, buildLucideIcon, parseTabIcon, type IconName } from "./tabIcon";

/** The badge colours a line icon or chip may take; "" is a line icon without a badge. */
export const BADGE_COLORS = ["", "#ff6b6b", "#ffa94d", "#ffd43b", "#69db7c", "#4dabf7", "#9775fa", "#f783ac"] as const;

export const EMOJI_CHOICES = ["🐍", "🟢", "🦀", "🐹", "💰", "📦", "🌐", "🔧", "🎨", "📱", "🧪", "🚀", "⚙️", "📊", "🔒", "🗂️"] as const;

export const CHIP_PRESETS: readonly (readonly [text: string, color: string])[] = [
  ["Py", "#3776ab"], ["JS", "#f0db4f"], ["TS", "#3178c6"], ["Go", "#00add8"], ["Rs", "#ce5c2d"], ["Rb", "#cc342d"],
  ["PHP", "#777bb3"], ["C", "#5c6bc0"], ["C++", "#0958a4"], ["C#", "#68217a"], ["Jv", "#e76f00"], ["Kt", "#7f52ff"],
  ["Sw", "#f05138"], ["Sh", "#4caf50"], ["DB", "#546e7a"], ["K8s", "#326ce5"], ["AI", "#9775fa"], ["Web", "#e34f26"],
];

/** A line icon keeps the badge colour of the current line icon; a chip's colour is not carried over. */
export function withLineIcon(icon: string, name: IconName): string {
  const spec = parseTabIcon(icon);
  return buildLucideIcon(name, spec.kind === "lucide" ? spec.color : undefined);
}

/** The chip with the typed text (":" removed); blanks change nothing. */
export function withChipText(icon: string, typed: string): string {
  const spec = parseTabIcon(icon);
  const text = typed.replaceAll(":", "");
  if (spec.kind !== "chip" || !text.trim()) return icon;
  return buildChipIcon(text, spec.color);
}

export function withBadgeColor(icon: string, color: string): string {
  const spec = parseTabIcon(icon);
  if (spec.kind === "lucide") return buildLucideIcon(spec.name, color || undefined);
  if (spec.kind === "chip" && color) return buildChipIcon(spec.text, color);
  return icon;
}
