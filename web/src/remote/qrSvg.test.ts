import { describe, expect, it } from "vitest";
import { qrSvg } from "./qrSvg";

const side = (svg: string) => Number(/viewBox="0 0 (\d+) \1"/.exec(svg)?.[1]);

describe("the pairing QR code", () => {
  // Level M byte capacity: version 1 holds 14 bytes, version 2 26, version 3 42, version 5 84.
  it.each([
    ["a", 21],
    ["x".repeat(14), 21],
    ["x".repeat(15), 25],
    ["あ".repeat(8), 25], // counted as its 24 bytes of UTF-8, not as 8 characters
    ["あ".repeat(9), 29],
    ["x".repeat(84), 37],
  ])("%j takes the smallest version that holds it", (text, modules) => {
    expect(side(qrSvg(text))).toBe((modules + 2 * 2) * 4);
  });

  it("fills its box", () => {
    expect(qrSvg("a")).toMatch(/^<svg [^>]*width="100%" height="100%"/);
  });
});
