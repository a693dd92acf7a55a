import { afterEach, describe, expect, it, vi } from "vitest";
import { chipPlace, chipText, copyWithChip } from "./copyChip";

describe("the copy chip", () => {
  it.each([
    ["a".repeat(56), "a".repeat(56)],
    [`${"h".repeat(28)}${"m".repeat(5)}${"t".repeat(27)}`, `${"h".repeat(28)}…${"t".repeat(27)}`],
    // 60 characters with emoji at both cut points: each stays whole.
    [`${"a".repeat(27)}😀bbbbb😀${"c".repeat(26)}`, `${"a".repeat(27)}😀…😀${"c".repeat(26)}`],
  ])("shortens %s to %s", (text, shown) => {
    expect(chipText(text)).toBe(shown);
    expect(chipText(text)).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/);
  });

  it.each([
    ["above the pointer", 500, 300, { left: 450, top: 266 }],
    ["below it near the top edge", 500, 20, { left: 450, top: 34 }],
    ["8 px inside the right edge", 990, 300, { left: 892, top: 266 }],
    ["8 px inside the left edge", 3, 300, { left: 8, top: 266 }],
  ])("sits %s", (_name, x, y, place) => {
    expect(chipPlace({ w: 100, h: 20 }, x, y, { w: 1000, h: 700 })).toEqual(place);
  });

  afterEach(() => vi.useRealTimers());

  it("shows one chip at a time, writes after showing, and ignores a failed write", async () => {
    vi.useFakeTimers();
    const writes: string[] = [];
    const clipboard = {
      read: async () => "",
      write: async (text: string) => {
        writes.push(`${document.querySelectorAll(".copy-chip").length}:${text}`);
        throw new Error("denied");
      },
    };
    copyWithChip("first", 10, 10, clipboard);
    vi.advanceTimersByTime(500);
    copyWithChip("second", 10, 10, clipboard);
    expect([...document.querySelectorAll(".copy-chip")].map((chip) => chip.textContent)).toEqual(["コピーしましたsecond"]);
    vi.advanceTimersByTime(1_399);
    expect(document.querySelector(".copy-chip-leaving")).toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector(".copy-chip-leaving")).not.toBeNull();
    vi.advanceTimersByTime(200);
    expect(document.querySelector(".copy-chip")).toBeNull();
    expect(writes).toEqual(["1:first", "1:second"]);
  });
});
