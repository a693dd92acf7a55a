import { describe, expect, it } from "vitest";
import { isSupportedImageType, scaledSize } from "./imageFunctions";

describe("scaledSize", () => {
  it.each([
    [4000, 1000, 1920, 480],
    [1000, 800, 1000, 800],
    [3000, 1, 1920, 1],
    [3000, 4000, 1440, 1920],
  ])("%i×%i at 1920 becomes %i×%i", (width, height, w, h) => {
    expect(scaledSize(width, height, 1920)).toEqual({ width: w, height: h });
  });
});

describe("isSupportedImageType", () => {
  it.each([
    ["image/png", true],
    ["image/jpg", true],
    ["IMAGE/JPEG", true],
    ["image/webp", true],
    ["image/bmp", true],
    ["image/heic", false],
    ["image/svg+xml", false],
    ["image/png; charset=x", false],
    ["", false],
  ])("%s → %s", (type, supported) => {
    expect(isSupportedImageType(type)).toBe(supported);
  });
});
