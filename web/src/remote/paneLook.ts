// What a phone needs to draw a pane as the desktop does: colours, a small background, opacity, dim.
import { urlToBackgroundDataUrl } from "../backgrounds/imageFunctions";
import { backgroundToDataUrl } from "../settings/backgroundStore";
import { effectiveBackground } from "../settings/colors";
import type { ProfileSettings } from "../settings/settingsRecords";
import { themeOf, type TerminalTheme } from "../settings/themes";

export interface PaneLook {
  theme: TerminalTheme;
  bg: string;
  opacity: number;
  dim: number;
}

export type LookSettings = Pick<ProfileSettings, "themeName" | "backgroundColor" | "opacity" | "backgroundImage" | "backgroundDim">;

const THUMBNAIL_SIDE = 900;
const THUMBNAIL_QUALITY = 0.72;

/** Kept for the page's life; a failed thumbnail is kept as "" too. */
const thumbnails = new Map<string, Promise<string>>();

/** A JPEG data URL at most 900 pixels on its longer side; "" for no background or one that cannot be read. */
export function backgroundThumbnail(background: string): Promise<string> {
  if (background === "") return Promise.resolve("");
  const cached = thumbnails.get(background);
  if (cached) return cached;
  const made = backgroundToDataUrl(background)
    .then((url) => (url === "" ? "" : urlToBackgroundDataUrl(url, THUMBNAIL_SIDE, THUMBNAIL_QUALITY)))
    .catch(() => "");
  thumbnails.set(background, made);
  return made;
}

export async function paneLook(settings: LookSettings, background: string): Promise<PaneLook> {
  const theme = { ...themeOf(settings.themeName), background: effectiveBackground(settings) };
  const bg = await backgroundThumbnail(background);
  return { theme, bg, opacity: settings.opacity, dim: settings.backgroundDim };
}
