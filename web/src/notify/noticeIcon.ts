// The picture of a desktop notice: the profile's tab icon drawn at 128 x 128 and stored as a file, once
// per icon text for the page's life.
import { invoke } from "../bridge";
import { chipTextColor, parseTabIcon } from "../settings/tabIcon";
import type { Commands } from "./desktopNotice";

const SIDE = 128;

export type IconPicture =
  | { kind: "image"; src: string }
  | { kind: "chip"; text: string; color: string }
  | { kind: "glyph"; text: string };

/** What a tab icon text is drawn as; null for none (no icon, or a line icon). */
export function iconPicture(icon: string): IconPicture | null {
  const text = icon.trim();
  if (!text || text.startsWith("lucide:")) return null;
  if (["data:", "http", "asset"].some((start) => text.startsWith(start))) return { kind: "image", src: text };
  const spec = parseTabIcon(text);
  return spec.kind === "chip" ? spec : { kind: "glyph", text };
}

async function loadImage(src: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = src;
  await image.decode();
  return image;
}

/** The font the tab bar shows chips and emoji in. */
const pageFont = () => getComputedStyle(document.body).fontFamily || "sans-serif";

/** Draws the picture on a transparent 128 x 128 canvas and encodes it as a PNG data address. */
export async function drawIconPicture(picture: IconPicture): Promise<string> {
  const canvas = document.createElement("canvas");
  canvas.width = SIDE;
  canvas.height = SIDE;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2d canvas");
  context.textAlign = "center";
  context.textBaseline = "middle";
  const centre = SIDE / 2;
  switch (picture.kind) {
    case "image": {
      const image = await loadImage(picture.src);
      const square = Math.min(image.naturalWidth, image.naturalHeight);
      if (square <= 0) throw new Error("empty image");
      const left = (image.naturalWidth - square) / 2;
      const top = (image.naturalHeight - square) / 2;
      context.drawImage(image, left, top, square, square, 0, 0, SIDE, SIDE);
      break;
    }
    case "chip": {
      context.fillStyle = picture.color;
      context.beginPath();
      context.roundRect(0, 0, SIDE, SIDE, SIDE * 0.22);
      context.fill();
      const size = [...picture.text].length > 2 ? SIDE * 0.34 : SIDE * 0.46;
      context.font = `600 ${size}px ${pageFont()}`;
      context.fillStyle = chipTextColor(picture.color);
      context.fillText(picture.text, centre, centre + SIDE * 0.03);
      break;
    }
    case "glyph":
      context.font = `${SIDE * 0.78}px ${pageFont()}`;
      context.fillText(picture.text, centre, centre + SIDE * 0.04);
      break;
  }
  return canvas.toDataURL("image/png");
}

type Draw = (picture: IconPicture) => Promise<string>;

/** The stored file of each icon text's picture; a picture that could not be made or stored is none for good. */
export class NoticeIcons {
  private readonly paths = new Map<string, Promise<string | null>>();

  constructor(
    private readonly commands: Commands,
    private readonly draw: Draw = drawIconPicture,
  ) {}

  pathOf(icon: string): Promise<string | null> {
    const key = icon.trim();
    let path = this.paths.get(key);
    if (!path) {
      path = this.store(key);
      this.paths.set(key, path);
    }
    return path;
  }

  private async store(icon: string): Promise<string | null> {
    const picture = iconPicture(icon);
    if (!picture) return null;
    try {
      const path = await this.commands("save_notify_icon", { dataUrl: await this.draw(picture) });
      return typeof path === "string" && path ? path : null;
    } catch {
      return null;
    }
  }
}

export const noticeIcons = new NoticeIcons(invoke);
