// Images chosen by the user, scaled down and encoded as data addresses in the page.

export const IMAGE_TYPES: ReadonlySet<string> = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"]);

/** The size that fits within a box of maxWidth x maxHeight, never larger than the image. */
export function fitWithin(width: number, height: number, maxWidth: number, maxHeight: number): { width: number; height: number } {
  const scale = Math.min(1, maxWidth / width, maxHeight / height);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** Draws the image at its fitted size and encodes it; fails on an image the web view cannot decode. */
export async function scaledDataUrl(
  source: Blob,
  maxWidth: number,
  maxHeight: number,
  type: "image/png" | "image/jpeg",
  quality?: number,
): Promise<string> {
  const bitmap = await createImageBitmap(source);
  try {
    const size = fitWithin(bitmap.width, bitmap.height, maxWidth, maxHeight);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no 2d canvas");
    context.drawImage(bitmap, 0, 0, size.width, size.height);
    return canvas.toDataURL(type, quality);
  } finally {
    bitmap.close();
  }
}
