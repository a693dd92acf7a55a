// Stock photos as the core's search gives them, checked field by field.
import { isRecord } from "../settings/storage";

export interface StockImage {
  id: string;
  thumb: string;
  full: string;
  credit: string;
  creditUrl: string;
  source: string;
  width: number;
  height: number;
}

/** The hosts that serve the services' pictures; the page shows thumbnails from these alone. */
export const IMAGE_HOSTS: ReadonlySet<string> = new Set(["images.unsplash.com", "pixabay.com", "cdn.pixabay.com", "images.pexels.com"]);

export function isStockImageUrl(address: string): boolean {
  try {
    const url = new URL(address);
    return url.protocol === "https:" && url.port === "" && url.username === "" && IMAGE_HOSTS.has(url.hostname);
  } catch {
    return false;
  }
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const size = (value: unknown) => (typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : 0);

export function stockImagesOf(answer: unknown): StockImage[] {
  if (!Array.isArray(answer)) return [];
  return answer.filter(isRecord).map((item) => ({
    id: text(item.id),
    thumb: text(item.thumb),
    full: text(item.full),
    credit: text(item.credit),
    creditUrl: text(item.creditUrl),
    source: text(item.source),
    width: size(item.width),
    height: size(item.height),
  }));
}

export const RESOLUTION_FILTERS: readonly (readonly [number, string, string])[] = [
  [0, "すべて", "All"],
  [1280, "HD以上 (1280px)", "HD+ (1280px)"],
  [1920, "フルHD以上 (1920px)", "Full HD+ (1920px)"],
  [2560, "2K以上 (2560px)", "2K+ (2560px)"],
  [3840, "4K以上 (3840px)", "4K+ (3840px)"],
];

export const POPULAR_WORDS = ["space", "galaxy", "nebula", "aurora", "night sky", "mountains", "forest", "ocean", "city night", "minimal dark"];
