// The Wallpaper Studio's drawing: an AI reply's SVG made safe to draw as a picture, and a line of
// text with a logo laid over a base picture at one of nine anchors.
import { canvasOf, loadImageUrl, scaledSize } from "./imageFunctions";

export const STUDIO_SIDE = 1920;
export const STUDIO_QUALITY = 0.85;

export const ANCHORS = [
  ["top-left", "左上", "Top left"],
  ["top", "上", "Top"],
  ["top-right", "右上", "Top right"],
  ["left", "左", "Left"],
  ["center", "中央", "Center"],
  ["right", "右", "Right"],
  ["bottom-left", "左下", "Bottom left"],
  ["bottom", "下", "Bottom"],
  ["bottom-right", "右下", "Bottom right"],
] as const;

export type Anchor = (typeof ANCHORS)[number][0];

export function anchorLabel(anchor: string, Lpair: (pair: readonly [string, string]) => string): string {
  const found = ANCHORS.find(([name]) => name === anchor);
  return found ? Lpair([found[1], found[2]]) : anchor;
}

/** The svg element of a reply without its scripts, with the SVG namespace; null when there is none. */
export function extractSvg(reply: string): string | null {
  const start = reply.search(/<svg[\s>]/i);
  if (start < 0) return null;
  const end = reply.toLowerCase().lastIndexOf("</svg>");
  if (end < start) return null;
  let svg = reply.slice(start, end + "</svg>".length);
  svg = svg.replace(/<script[\s\S]*?<\/script>/gi, "");
  const openingTag = svg.slice(0, svg.indexOf(">") + 1);
  if (!/xmlns=/.test(openingTag)) svg = `<svg xmlns="http://www.w3.org/2000/svg"${svg.slice(4)}`;
  return svg;
}

/** The SVG drawn only as a picture (never put into the page), 1920 × 1080, as JPEG. */
export async function rasterizeSvg(svg: string): Promise<string> {
  const image = await loadImageUrl(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
  const { canvas, context } = canvasOf(1920, 1080);
  context.drawImage(image, 0, 0, 1920, 1080);
  return canvas.toDataURL("image/jpeg", STUDIO_QUALITY);
}

export interface OverlayInput {
  width: number;
  height: number;
  fontSize: number;
  textWidth: number;
  logo: { width: number; height: number } | null;
  anchor: string;
}

export interface OverlayLayout {
  x: number;
  y: number;
  blockWidth: number;
  blockHeight: number;
  logoWidth: number;
  logoHeight: number;
  gap: number;
}

export const fontSizeFor = (height: number, size: number) => Math.max(8, Math.round(height * size));

/** Where the block of logo and text goes on a canvas of the given size. */
export function overlayLayout({ width, height, fontSize, textWidth, logo, anchor }: OverlayInput): OverlayLayout {
  const square = fontSize * 1.6;
  const logoScale = logo ? Math.min(square / logo.width, square / logo.height) : 0;
  const logoWidth = logo ? logo.width * logoScale : 0;
  const logoHeight = logo ? logo.height * logoScale : 0;
  const gap = logo && textWidth > 0 ? fontSize * 0.35 : 0;
  const blockWidth = logoWidth + gap + textWidth;
  const blockHeight = Math.max(logoHeight, fontSize * 1.2);
  const margin = Math.round(Math.min(width, height) * 0.05);
  const x = anchor.endsWith("left") ? margin : anchor.endsWith("right") ? width - blockWidth - margin : (width - blockWidth) / 2;
  const y = anchor.startsWith("top") ? margin : anchor.startsWith("bottom") ? height - blockHeight - margin : (height - blockHeight) / 2;
  return { x, y, blockWidth, blockHeight, logoWidth, logoHeight, gap };
}

export interface Composition {
  base: string;
  text: string;
  color: string;
  logo: string;
  anchor: string;
  size: number;
  opacity: number;
}

export async function composeWallpaper(c: Composition): Promise<string> {
  const base = await loadImageUrl(c.base);
  const { width, height } = scaledSize(base.naturalWidth || base.width, base.naturalHeight || base.height, STUDIO_SIDE);
  const { canvas, context } = canvasOf(width, height);
  context.drawImage(base, 0, 0, width, height);
  const text = c.text.trim();
  if (text || c.logo) {
    const fontSize = fontSizeFor(height, c.size);
    context.font = `600 ${fontSize}px -apple-system, "Hiragino Sans", "SF Pro Display", sans-serif`;
    context.textBaseline = "middle";
    const logo = c.logo ? await loadImageUrl(c.logo) : null;
    const layout = overlayLayout({
      width,
      height,
      fontSize,
      textWidth: text ? context.measureText(text).width : 0,
      logo: logo && { width: logo.naturalWidth || logo.width, height: logo.naturalHeight || logo.height },
      anchor: c.anchor,
    });
    context.globalAlpha = c.opacity;
    context.shadowColor = "rgba(0, 0, 0, 0.55)";
    context.shadowBlur = Math.max(2, fontSize * 0.15);
    context.shadowOffsetY = Math.max(1, fontSize * 0.04);
    if (logo) context.drawImage(logo, layout.x, layout.y + (layout.blockHeight - layout.logoHeight) / 2, layout.logoWidth, layout.logoHeight);
    if (text) {
      context.fillStyle = c.color;
      context.fillText(text, layout.x + layout.logoWidth + layout.gap, layout.y + layout.blockHeight / 2);
    }
  }
  return canvas.toDataURL("image/jpeg", STUDIO_QUALITY);
}
