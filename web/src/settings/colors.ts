// Colour rules: the terminal's colours and the window chrome derived from a profile's settings.
import { shownBackground } from "./backgroundStore";
import type { ProfileSettings } from "./settingsRecords";
import { themeOf, type TerminalTheme } from "./themes";

const SIX_DIGITS = /^#?([0-9a-fA-F]{6})$/;
const HASH_SIX = /^#[0-9a-fA-F]{6}$/;

/** The red, green and blue of a six-digit colour, with or without "#". */
export function colorChannels(colour: string): [number, number, number] | null {
  const match = SIX_DIGITS.exec(colour);
  if (!match) return null;
  const n = parseInt(match[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** "rgba(r, g, b, a)" for a six-digit colour; any other text unchanged. */
export function rgba(colour: string, alpha: number): string {
  const c = colorChannels(colour);
  return c ? `rgba(${c[0]}, ${c[1]}, ${c[2]}, ${alpha})` : colour;
}

/** A typed colour as "#rrggbb", or null when it is not one. */
export function normalizeColor(typed: string): string | null {
  const text = typed.trim().replace(/^#/, "");
  if (/^[0-9a-fA-F]{6}$/.test(text)) return `#${text.toLowerCase()}`;
  if (/^[0-9a-fA-F]{3}$/.test(text)) return `#${[...text.toLowerCase()].map((d) => d + d).join("")}`;
  return null;
}

/** Towards white for amount ≥ 0, towards black below, by min(1, |amount|). */
export function mixColor(colour: string, amount: number): string {
  const c = colorChannels(colour);
  if (!c) return colour;
  const target = amount >= 0 ? 255 : 0;
  const fraction = Math.min(1, Math.abs(amount));
  const hex = c.map((v) => {
    const mixed = Math.min(255, Math.max(0, Math.round(v + (target - v) * fraction)));
    return mixed.toString(16).padStart(2, "0");
  });
  return `#${hex.join("")}`;
}

export function isLight(colour: string): boolean {
  const c = colorChannels(colour);
  return c !== null && (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) / 255 > 0.55;
}

type ColourSettings = Pick<ProfileSettings, "themeName" | "backgroundColor" | "opacity" | "backgroundImage">;

export function effectiveBackground(settings: ColourSettings): string {
  return HASH_SIX.test(settings.backgroundColor) ? settings.backgroundColor : themeOf(settings.themeName).background;
}

/** Whether the pane shows something through its terminal: a picture, or the window below it. */
export function seeThrough(settings: ColourSettings): boolean {
  return settings.opacity < 1 || shownBackground(settings.backgroundImage) !== "";
}

/**
 * The theme's colours for the terminal. A see-through pane gets a transparent terminal background so
 * its own background shows; an opaque one gets the real colour, as the WebGL renderer draws glyphs
 * laid on a transparent background pale, which leaves dark text on a light theme hard to read.
 */
export function terminalColors(settings: ColourSettings): TerminalTheme {
  const background = seeThrough(settings) ? "rgba(0, 0, 0, 0)" : effectiveBackground(settings);
  return { ...themeOf(settings.themeName), background };
}

/** Colours of the input-method overlay. */
export function imeColors(settings: ColourSettings): { bg: string; fg: string } {
  return { bg: effectiveBackground(settings), fg: themeOf(settings.themeName).foreground || "#c5c9d0" };
}

export interface ChromeColors {
  bg: string;
  termBg: string;
  tabActiveBg: string;
  titlebarBg: string;
  tabBg: string;
  tabBorder: string;
  tabFg: string;
  tabActiveFg: string;
  titlebarFg: string;
  headerFg: string;
  headerActiveFg: string;
  headerHalo: string;
  headerChipBg: string;
  headerAccentFg: string;
}

export function chromeColors(settings: ColourSettings): ChromeColors {
  const base = effectiveBackground(settings);
  const alpha = settings.opacity;
  const light = isLight(base);
  const shade = (n: number) => mixColor(base, light ? -n : n);
  return {
    bg: rgba(base, alpha),
    termBg: rgba(base, shownBackground(settings.backgroundImage) ? 0 : alpha),
    tabActiveBg: rgba(base, alpha),
    titlebarBg: rgba(shade(0.05), Math.min(1, alpha + 0.06)),
    tabBg: rgba(shade(0.1), Math.min(1, alpha + 0.04)),
    tabBorder: shade(0.16),
    tabFg: light ? "#5b6472" : "#8b93a7",
    tabActiveFg: light ? "#11151d" : "#c5c9d0",
    titlebarFg: light ? "#5b6472" : "#6b7280",
    headerFg: light ? "#2f3642" : "#c3c9d4",
    headerActiveFg: light ? "#0b0e14" : "#eef1f6",
    headerHalo: light ? "rgba(255, 255, 255, 0.75)" : "rgba(0, 0, 0, 0.6)",
    headerChipBg: light ? "rgba(255, 255, 255, 0.55)" : "rgba(0, 0, 0, 0.34)",
    headerAccentFg: light
      ? "color-mix(in srgb, var(--accent) 75%, black)"
      : "color-mix(in srgb, var(--accent) 60%, white)",
  };
}

/** The style variables a window sets on its document root. */
export function windowThemeVariables(c: ChromeColors): Record<string, string> {
  return {
    "--bg": c.bg,
    "--term-bg": c.termBg,
    "--tab-active-bg": c.tabActiveBg,
    "--titlebar-bg": c.titlebarBg,
    "--tab-bg": c.tabBg,
    "--tab-border": c.tabBorder,
    "--tab-fg": c.tabFg,
    "--tab-active-fg": c.tabActiveFg,
    "--titlebar-fg": c.titlebarFg,
    "--pane-header-fg": c.headerFg,
    "--pane-header-active-fg": c.headerActiveFg,
    "--pane-header-halo": c.headerHalo,
  };
}

/** The style variables each pane sets on its own element. */
export function paneThemeVariables(c: ChromeColors): Record<string, string> {
  return {
    "--term-bg": c.termBg,
    "--tab-bg": c.tabBg,
    "--tab-active-bg": c.tabActiveBg,
    "--tab-border": c.tabBorder,
    "--tab-fg": c.tabFg,
    "--tab-active-fg": c.tabActiveFg,
    "--pane-header-halo": c.headerHalo,
    "--pane-header-fg": c.headerFg,
    "--pane-header-active-fg": c.headerActiveFg,
    "--pane-header-chip-bg": c.headerChipBg,
    "--pane-header-accent-fg": c.headerAccentFg,
  };
}
