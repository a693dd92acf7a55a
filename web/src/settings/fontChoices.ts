// The font choices of the Text tab: the preset lists, installed families and the current value.

// Monospaced families that Debian packages (fonts-dejavu-core, fonts-noto-mono, fonts-liberation2,
// fonts-jetbrains-mono, fonts-hack); the first is the default of every profile.
export const FONT_PRESETS = [
  '"DejaVu Sans Mono", "Noto Sans Mono", monospace',
  '"Noto Sans Mono", monospace',
  '"Liberation Mono", monospace',
  '"JetBrains Mono", monospace',
  "Hack, monospace",
] as const;

/** The presets whose family is installed; all of them while the installed ones are unknown. */
export function recommendedFonts(installed: readonly string[]): readonly string[] {
  return installed.length === 0 ? FONT_PRESETS : FONT_PRESETS.filter((preset) => installed.includes(firstFamily(preset)));
}

export const FONT_WEIGHTS: readonly (readonly [weight: number, ja: string, en: string])[] = [
  [100, "極細 (100)", "Thin (100)"],
  [200, "細 (200)", "Extra Light (200)"],
  [300, "ライト (300)", "Light (300)"],
  [400, "標準 (400)", "Regular (400)"],
  [500, "ミディアム (500)", "Medium (500)"],
  [600, "セミボールド (600)", "Semibold (600)"],
  [700, "ボールド (700)", "Bold (700)"],
  [800, "エクストラボールド (800)", "Extra Bold (800)"],
  [900, "ブラック (900)", "Black (900)"],
];

/** The first family of a font list, without quotation marks. */
export function firstFamily(fontList: string): string {
  return fontList.replace(/["']/g, "").split(",")[0].trim();
}

/** An installed family as a font-list value: quoted when it holds a blank (and no comma or quote). */
export function installedFontValue(name: string): string {
  const quoted = name.startsWith('"') || name.startsWith("'");
  return /\s/.test(name) && !quoted && !name.includes(",") ? `"${name}"` : name;
}

/** The installed families from the core's answer; anything else is an empty list. */
export function installedFamilies(answer: unknown): string[] {
  return Array.isArray(answer) ? answer.filter((name): name is string => typeof name === "string" && name.trim() !== "") : [];
}

/** Whether the current value needs its own "Current (…)" option. */
export function isCustomFont(value: string, installed: readonly string[]): boolean {
  return !(FONT_PRESETS as readonly string[]).includes(value) && !installed.some((name) => installedFontValue(name) === value);
}
