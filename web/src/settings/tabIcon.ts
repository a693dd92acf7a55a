// Tab icon strings: "lucide:name[:colour]", "chip:text:colour", a "data:" image, or plain text.
import { colorChannels } from "./colors";

/** The line icons a tab may show, in the picker's order. */
export const ICON_NAMES = [
  "terminal", "square-terminal", "code", "braces", "file-code", "git-branch", "git-pull-request", "git-merge",
  "database", "server", "hard-drive", "cpu", "network", "cloud", "globe", "rocket", "bot", "brain", "sparkles",
  "zap", "flame", "star", "heart", "trophy", "target", "gem", "crown", "folder", "folder-open", "package", "box",
  "layers", "puzzle", "bug", "wrench", "hammer", "settings", "shield", "lock", "key", "flask-conical", "test-tube",
  "microscope", "palette", "pen-tool", "image", "camera", "music", "video", "gamepad-2", "smartphone", "monitor",
  "laptop", "file-text", "graduation-cap", "briefcase", "building", "store", "shopping-cart", "credit-card",
  "dollar-sign", "coins", "wallet", "mail", "message-square", "phone", "users", "user", "home", "coffee", "leaf",
  "sun", "moon", "anchor", "plane", "car", "bike", "map", "compass",
] as const;
export type IconName = (typeof ICON_NAMES)[number];

export const DEFAULT_CHIP_COLOR = "#546e7a";

export type TabIconSpec =
  | { kind: "none" }
  | { kind: "lucide"; name: IconName; color?: string }
  | { kind: "chip"; text: string; color: string }
  | { kind: "image"; src: string }
  | { kind: "text"; text: string };

const isIconName = (name: string): name is IconName => (ICON_NAMES as readonly string[]).includes(name);
const isHashColour = (text: string) => /^#[0-9a-fA-F]{6}$/.test(text);
const characters = (text: string) => [...text];

export function parseTabIcon(icon: string): TabIconSpec {
  if (!icon.trim()) return { kind: "none" };
  if (icon.startsWith("lucide:")) {
    const [name, color] = icon.slice("lucide:".length).split(":");
    if (isIconName(name)) return color !== undefined && isHashColour(color) ? { kind: "lucide", name, color } : { kind: "lucide", name };
  } else if (icon.startsWith("chip:")) {
    const rest = icon.slice("chip:".length);
    const cut = rest.lastIndexOf(":");
    const text = (cut < 0 ? rest : rest.slice(0, cut)).trim();
    const color = cut < 0 ? "" : rest.slice(cut + 1);
    const length = characters(text).length;
    if (length >= 1 && length <= 3) return { kind: "chip", text, color: isHashColour(color) ? color : DEFAULT_CHIP_COLOR };
  } else if (icon.startsWith("data:")) {
    return { kind: "image", src: icon };
  }
  return { kind: "text", text: icon };
}

export function buildLucideIcon(name: IconName, color?: string): string {
  return color ? `lucide:${name}:${color}` : `lucide:${name}`;
}

export function buildChipIcon(text: string, color?: string): string {
  const cleaned = characters(text.replaceAll(":", "").trim()).slice(0, 3).join("");
  return `chip:${cleaned}:${color || DEFAULT_CHIP_COLOR}`;
}

/** Dark text on a bright chip, white otherwise. */
export function chipTextColor(color: string): string {
  const c = colorChannels(color);
  return c && 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] > 160 ? "#1a1a1a" : "#ffffff";
}
