// Background values: a picture becomes a file of the core, shown through its address. A stored value
// is outside input (an imported settings file may hold any text), so only two forms are ever loaded.
import { fileUrl, invoke } from "../bridge";
import { LOAD_FAILED } from "../backgrounds/imageFunctions";
import type { Commands } from "../notify/desktopNotice";

/** The saved file's address; on failure the data address itself, so the image still shows. */
export async function persistBackground(image: string, commands: Commands = invoke): Promise<string> {
  if (!image.startsWith("data:")) return image;
  try {
    const path = await commands("save_background_image", { dataUrl: image });
    return typeof path === "string" && path !== "" ? fileUrl(path) : image;
  } catch {
    return image;
  }
}

const FILES_PATH = "/files/";

/** The saved file a background address names, when it is one of the saved backgrounds. */
function savedBackgroundPath(value: string): string | null {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  if (!url.pathname.startsWith(FILES_PATH)) return null;
  let path: string;
  try {
    path = decodeURIComponent(url.pathname.slice(FILES_PATH.length));
  } catch {
    return null;
  }
  const parts = path.split("/");
  return path.startsWith("/") && parts.at(-2) === "backgrounds" && !parts.includes("..") ? path : null;
}

/**
 * An image data address that stays one address inside url("…"): a quote, a backslash or a line
 * break would end it there and let the rest of the text name other addresses.
 */
const IMAGE_DATA_URL = /^data:image\/[^"\\\x00-\x1f\x7f]*$/;

/**
 * What the page may load for a stored background: an image data address as it is, a saved
 * background's address re-made for this page (the server's address and token change between runs),
 * anything else "" (no background).
 */
export function shownBackground(value: string): string {
  if (IMAGE_DATA_URL.test(value)) return value;
  const path = savedBackgroundPath(value);
  return path === null ? "" : fileUrl(path);
}

/** The stored background as a data address, read through the page's own loading rule. */
export async function backgroundToDataUrl(value: string): Promise<string> {
  const shown = shownBackground(value);
  if (shown === "" || shown.startsWith("data:")) return shown;
  try {
    const response = await fetch(shown);
    if (!response.ok) throw new Error(LOAD_FAILED);
    const blob = await response.blob();
    return await new Promise<string>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.onerror = () => reject(new Error(LOAD_FAILED));
      reader.readAsDataURL(blob);
    });
  } catch {
    throw new Error(LOAD_FAILED);
  }
}
