// Saved background images: a data address becomes a file of the core, shown through its address.
// The per-folder backgrounds as the settings dialog lists and clears them.
import { fileUrl, invoke } from "../bridge";
import type { Commands } from "../notify/desktopNotice";
import { isRecord, readStoredJson, writeStoredJson } from "./storage";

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

export const DIR_BACKGROUNDS_KEY = "ormavel.dir-backgrounds.v1";

export interface DirBackground {
  id: string;
  dir: string;
  backgroundImage: string;
}

const isDirBackground = (item: unknown): item is DirBackground =>
  isRecord(item) &&
  typeof item.id === "string" &&
  typeof item.dir === "string" &&
  typeof item.backgroundImage === "string" &&
  item.backgroundImage !== "";

/** The stored entries that have every field; anything else is left out. */
export function loadDirBackgrounds(): DirBackground[] {
  const stored = readStoredJson(DIR_BACKGROUNDS_KEY);
  return isRecord(stored) && Array.isArray(stored.items) ? stored.items.filter(isDirBackground) : [];
}

export function removeDirBackground(id: string): DirBackground[] {
  const items = loadDirBackgrounds().filter((item) => item.id !== id);
  writeStoredJson(DIR_BACKGROUNDS_KEY, { items });
  return items;
}
