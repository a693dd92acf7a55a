import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";
import { themeOf } from "../settings/themes";

const reads: string[] = [];
const encodes: [string, number, number][] = [];
vi.mock("../settings/backgroundStore", () => ({
  backgroundToDataUrl: async (value: string) => {
    reads.push(value);
    if (value.includes("broken")) throw new Error("画像の読み込みに失敗");
    return `data:image/png;base64,${value}`;
  },
}));
vi.mock("../backgrounds/imageFunctions", () => ({
  urlToBackgroundDataUrl: async (url: string, side: number, quality: number) => {
    encodes.push([url, side, quality]);
    return "data:image/jpeg;base64,small";
  },
}));

const { backgroundThumbnail, paneLook } = await import("./paneLook");

afterEach(() => {
  reads.length = 0;
  encodes.length = 0;
});

describe("a pane's look for phones", () => {
  it.each([
    ["the profile's colour over the theme's", { themeName: "nord", backgroundColor: "#123456" }, "#123456"],
    ["the theme's when the colour is not #rrggbb", { themeName: "nord", backgroundColor: "red" }, themeOf("nord").background],
    ["tokyo-night's for a theme that does not exist", { themeName: "gone", backgroundColor: "" }, "#0b0e14"],
  ])("takes %s", async (_name, colours, background) => {
    const look = await paneLook({ ...DEFAULT_PROFILE_SETTINGS, ...colours, opacity: 0.8, backgroundDim: 0.2 }, "");
    expect(Object.keys(look)).toEqual(["theme", "bg", "opacity", "dim"]);
    expect(look).toEqual({ theme: { ...themeOf(colours.themeName), background }, bg: "", opacity: 0.8, dim: 0.2 });
    expect(Object.keys(look.theme)[0]).toBe("background");
  });

  it("makes each background's thumbnail once, at 900 pixels and quality 0.72, and keeps a failure as empty", async () => {
    const first = backgroundThumbnail("a.png");
    expect(backgroundThumbnail("a.png")).toBe(first);
    expect(await first).toBe("data:image/jpeg;base64,small");
    expect(encodes).toEqual([["data:image/png;base64,a.png", 900, 0.72]]);
    expect(await backgroundThumbnail("broken.png")).toBe("");
    expect(await backgroundThumbnail("broken.png")).toBe("");
    expect(reads).toEqual(["a.png", "broken.png"]);
    expect(await paneLook(DEFAULT_PROFILE_SETTINGS, "a.png")).toMatchObject({ bg: "data:image/jpeg;base64,small" });
  });
});
