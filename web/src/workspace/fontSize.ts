// Font size keys: a profile with its own size changes that; every other profile follows the app-wide size.

const MIN_FONT_SIZE = 8;
const MAX_FONT_SIZE = 40;
const RESET_FONT_SIZE = 13;

export type FontSizeStep = "inc" | "dec" | "reset";

/** Where the change lands: the profile's own size (null hands it back to the app-wide one), or the app-wide size. */
export type FontSizeChange = { profile: number | null } | { app: number };

/** The change a step makes, or null when the size stays as it is. */
export function fontSizeChange(profileSize: number | null, appSize: number, step: FontSizeStep): FontSizeChange | null {
  if (step === "reset") {
    if (profileSize !== null) return { profile: null };
    return appSize === RESET_FONT_SIZE ? null : { app: RESET_FONT_SIZE };
  }
  const current = profileSize ?? appSize;
  const next = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, current + (step === "inc" ? 1 : -1)));
  if (next === current) return null;
  return profileSize !== null ? { profile: next } : { app: next };
}
