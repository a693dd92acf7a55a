import { describe, expect, it } from "vitest";
import { anchorLabel, extractSvg, fontSizeFor, overlayLayout } from "./wallpaperCompose";

const NS = 'xmlns="http://www.w3.org/2000/svg"';

describe("extractSvg", () => {
  it.each<[string, string, string | null]>([
    ["text around it", `Here you go:\n<svg ${NS} width="10"><rect/></svg>\nEnjoy!`, `<svg ${NS} width="10"><rect/></svg>`],
    ["scripts of any case, across lines", `<svg ${NS}><SCRIPT type="x">\nalert(1)\n</script><rect/><script>b()</SCRIPT></svg>`, `<svg ${NS}><rect/></svg>`],
    ["no namespace: the SVG one is added", `<svg width="1"><g/></svg>`, `<svg ${NS} width="1"><g/></svg>`],
    ["upper-case tags, the last closing tag", `<SVG>\n<svg></svg></SVG>`, `<svg ${NS}>\n<svg></svg></SVG>`],
    ["no closing tag", `<svg ${NS}><rect/>`, null],
    ["not an svg element", `<svgfoo><rect/></svg>`, null],
    ["closing tag before the start", `</svg> <svg ${NS}>`, null],
    ["nothing", "I cannot draw that.", null],
  ])("%s", (_name, reply, svg) => {
    expect(extractSvg(reply)).toBe(svg);
  });
});

describe("the overlay's place", () => {
  const canvas = { width: 1000, height: 500 };
  const fontSize = fontSizeFor(500, 0.08); // 40
  const margin = 25; // 5 % of the smaller side
  // Text 200 wide and a 100 × 50 logo fitted into 64 × 64: 64 × 32, a gap of 14; the block is 278 × 48.
  const block = { w: 64 + 14 + 200, h: 48 };

  it.each([
    ["top-left", margin, margin],
    ["top", (1000 - block.w) / 2, margin],
    ["top-right", 1000 - block.w - margin, margin],
    ["left", margin, (500 - block.h) / 2],
    ["center", (1000 - block.w) / 2, (500 - block.h) / 2],
    ["right", 1000 - block.w - margin, (500 - block.h) / 2],
    ["bottom-left", margin, 500 - block.h - margin],
    ["bottom", (1000 - block.w) / 2, 500 - block.h - margin],
    ["bottom-right", 1000 - block.w - margin, 500 - block.h - margin],
  ])("%s", (anchor, x, y) => {
    const layout = overlayLayout({ ...canvas, fontSize, textWidth: 200, logo: { width: 100, height: 50 }, anchor });
    expect(layout).toMatchObject({ x, y, blockWidth: block.w, blockHeight: block.h, logoWidth: 64, logoHeight: 32 });
    expect(layout.gap).toBeCloseTo(14);
  });

  it("has no gap without a logo or without text, and a font of at least 8 pixels", () => {
    expect(overlayLayout({ ...canvas, fontSize, textWidth: 200, logo: null, anchor: "center" })).toMatchObject({ gap: 0, blockWidth: 200, x: 400 });
    expect(overlayLayout({ ...canvas, fontSize, textWidth: 0, logo: { width: 10, height: 10 }, anchor: "center" })).toMatchObject({ gap: 0, blockWidth: 64 });
    expect(fontSizeFor(20, 0.03)).toBe(8);
  });

  it("names the anchors, and shows any other value as it is", () => {
    const english = ([, en]: readonly [string, string]) => en;
    expect(anchorLabel("bottom-right", english)).toBe("Bottom right");
    expect(anchorLabel("middle", english)).toBe("middle");
  });
});
