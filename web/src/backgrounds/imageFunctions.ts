// Pictures checked, scaled and re-encoded in the page before they become backgrounds.

export const LOAD_FAILED = "画像の読み込みに失敗";
export const NO_CANVAS = "canvas context が取得できません";

/** Backgrounds are stored at most this long on their longer side, as JPEG of this quality. */
export const BACKGROUND_SIDE = 1920;
export const BACKGROUND_QUALITY = 0.78;

const SUPPORTED_TYPE = /^image\/(png|jpe?g|gif|webp|bmp)$/i;

export function isSupportedImageType(type: string): boolean {
  return SUPPORTED_TYPE.test(type);
}

/** The size scaled so the longer side is at most `longest`; never enlarged, each side at least 1. */
export function scaledSize(width: number, height: number, longest: number): { width: number; height: number } {
  const scale = Math.min(1, longest / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

export interface Picture {
  width: number;
  height: number;
}

/** A canvas of the given size with its 2D context. */
export function canvasOf(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(NO_CANVAS);
  return { canvas, context };
}

export function resizeToDataUrl(image: HTMLImageElement, longest: number, quality: number, type = "image/jpeg"): string {
  const size = scaledSize(image.naturalWidth || image.width, image.naturalHeight || image.height, longest);
  const { canvas, context } = canvasOf(size.width, size.height);
  context.drawImage(image, 0, 0, size.width, size.height);
  return canvas.toDataURL(type, quality);
}

/** Loads any address the page may load into an image element. */
export function loadImageUrl(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(LOAD_FAILED));
    image.src = url;
  });
}

export async function loadImageFile(file: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(file);
  try {
    return await loadImageUrl(url);
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function fileToBackgroundDataUrl(file: Blob, longest: number, quality: number): Promise<string> {
  return resizeToDataUrl(await loadImageFile(file), longest, quality);
}

export async function urlToBackgroundDataUrl(url: string, longest: number, quality: number): Promise<string> {
  return resizeToDataUrl(await loadImageUrl(url), longest, quality);
}

export async function makeIconDataUrl(file: Blob, size = 64): Promise<string> {
  return resizeToDataUrl(await loadImageFile(file), size, 1, "image/png");
}
