import { describe, expect, it } from "vitest";
import { chromeColors, effectiveBackground, mixColor, normalizeColor, rgba, terminalColors } from "./colors";
import { DEFAULT_PROFILE_SETTINGS } from "./settingsRecords";
import { THEMES, themeOf } from "./themes";

const settings = (patch: object = {}) => ({ ...DEFAULT_PROFILE_SETTINGS, ...patch });

describe("colour rules", () => {
  it.each([
    ["#ABC", "#aabbcc"],
    ["abcdef", "#abcdef"],
    ["  #A0B1C2 ", "#a0b1c2"],
    ["#abcd", null],
    ["##abc", null],
    ["red", null],
  ])("normalises %j to %j", (typed, expected) => expect(normalizeColor(typed)).toBe(expected));

  it("writes rgba for six-digit colours with or without # and leaves anything else alone", () => {
    expect(rgba("#0b0e14", 0.5)).toBe("rgba(11, 14, 20, 0.5)");
    expect(rgba("ffffff", 1)).toBe("rgba(255, 255, 255, 1)");
    expect(rgba("rgba(1, 2, 3, 1)", 0)).toBe("rgba(1, 2, 3, 1)");
  });

  it("mixes towards white, towards black, and stops at the ends", () => {
    expect(mixColor("#000000", 0.5)).toBe("#808080");
    expect(mixColor("#ffffff", -0.05)).toBe("#f2f2f2");
    expect(mixColor("#102030", 3)).toBe("#ffffff");
    expect(mixColor("nope", 0.5)).toBe("nope");
  });

  it("uses a valid background colour over the theme's, and tokyo-night for unknown themes", () => {
    expect(effectiveBackground(settings({ backgroundColor: "#123456" }))).toBe("#123456");
    expect(effectiveBackground(settings({ backgroundColor: "#12345" }))).toBe("#0b0e14");
    expect(themeOf("no-such")).toBe(themeOf("tokyo-night"));
    expect(THEMES.map(([name]) => name)).toHaveLength(11);
  });

  it.each([
    ["an opaque pane", {}, "#282a36"],
    ["an opaque pane with its own colour", { backgroundColor: "#123456" }, "#123456"],
    ["a translucent pane", { opacity: 0.9 }, "rgba(0, 0, 0, 0)"],
    ["a pane with a picture", { backgroundImage: "data:image/png;base64,iVBORw0KGgo=" }, "rgba(0, 0, 0, 0)"],
  ])("gives the terminal of %s the background %s shows and the theme's other colours", (_, patch, background) => {
    const colours = terminalColors(settings({ themeName: "dracula", ...patch }));
    expect(colours.background).toBe(background);
    expect(colours.brightWhite).toBe("#ffffff");
    expect(colours.red).toBe("#ff5555");
  });
});

describe("chrome colours", () => {
  it("derives light chrome for github-light", () => {
    const c = chromeColors(settings({ themeName: "github-light" }));
    expect(c.tabFg).toBe("#5b6472");
    expect(c.titlebarBg).toBe("rgba(242, 242, 242, 1)");
    expect(c.tabBorder).toBe(mixColor("#ffffff", -0.16));
    expect(c.headerHalo).toBe("rgba(255, 255, 255, 0.75)");
  });

  it("derives dark chrome for tokyo-night with the opacity as alpha", () => {
    const c = chromeColors(settings({ opacity: 0.8 }));
    expect(c.bg).toBe("rgba(11, 14, 20, 0.8)");
    expect(c.termBg).toBe("rgba(11, 14, 20, 0.8)");
    expect(c.tabBg).toBe(`${rgba(mixColor("#0b0e14", 0.1), 0.8 + 0.04)}`);
    expect(c.tabActiveFg).toBe("#c5c9d0");
  });

  it("makes the terminal background fully transparent under a background image, whatever the opacity", () => {
    expect(chromeColors(settings({ backgroundImage: "data:image/png;base64,AA==", opacity: 1 })).termBg).toBe("rgba(11, 14, 20, 0)");
  });

  it("keeps the terminal background under a stored value the page will not load, as with none", () => {
    expect(chromeColors(settings({ backgroundImage: "https://example.com/x.png", opacity: 1 })).termBg).toBe("rgba(11, 14, 20, 1)");
  });
});
