import { describe, expect, it } from "vitest";
import { iconPicture, NoticeIcons, type IconPicture } from "./noticeIcon";

describe("the picture of a tab icon text", () => {
  it.each([
    ["no icon", "", null],
    ["blank", "   ", null],
    ["line icon", "lucide:rocket:#ff0000", null],
    ["unknown line icon", "lucide:nothing", null],
    ["image data", " data:image/png;base64,iVBORw0KGgo= ", { kind: "image", src: "data:image/png;base64,iVBORw0KGgo=" }],
    ["web image", "https://example.com/icon.png", { kind: "image", src: "https://example.com/icon.png" }],
    ["asset image", "asset://localhost/icon.png", { kind: "image", src: "asset://localhost/icon.png" }],
    ["chip", "chip:Go:#00add8", { kind: "chip", text: "Go", color: "#00add8" }],
    ["chip without colour", "chip:K8s", { kind: "chip", text: "K8s", color: "#546e7a" }],
    ["four letters are no chip", "chip:abcd:#000000", { kind: "glyph", text: "chip:abcd:#000000" }],
    ["emoji", " 🦀 ", { kind: "glyph", text: "🦀" }],
  ] as const)("%s", (_, icon, picture) => {
    expect(iconPicture(icon)).toEqual(picture);
  });
});

/** Icons whose drawing and storing are answered by the given functions; every call is counted. */
function icons(save: (dataUrl: string) => Promise<unknown>, draw: (picture: IconPicture) => Promise<string> = async (p) => `data:image/png;base64,${p.kind}`) {
  const counts = { draws: 0, saves: 0 };
  const store = new NoticeIcons(
    async (command, args) => {
      expect(command).toBe("save_notify_icon");
      counts.saves++;
      return save(String(args?.dataUrl));
    },
    (picture) => {
      counts.draws++;
      return draw(picture);
    },
  );
  return { store, counts };
}

describe("stored pictures", () => {
  it("draws and stores each trimmed icon text once, even when asked twice at the same time", async () => {
    const { store, counts } = icons(async (dataUrl) => `/data/notify-icons/${dataUrl.slice(-5)}.png`);
    const paths = await Promise.all([store.pathOf("🦀"), store.pathOf(" 🦀 "), store.pathOf("chip:Go:#00add8")]);
    expect(paths).toEqual(["/data/notify-icons/glyph.png", "/data/notify-icons/glyph.png", "/data/notify-icons/,chip.png"]);
    expect(await store.pathOf("🦀\n")).toBe("/data/notify-icons/glyph.png");
    expect(counts).toEqual({ draws: 2, saves: 2 });
  });

  it("makes nothing for an icon without a picture", async () => {
    const { store, counts } = icons(async () => "/x.png");
    expect(await Promise.all([store.pathOf(""), store.pathOf("lucide:bot")])).toEqual([null, null]);
    expect(counts).toEqual({ draws: 0, saves: 0 });
  });

  const fail = async (): Promise<never> => {
    throw new Error("保存先の作成失敗: denied");
  };
  const answer = (value: unknown) => async () => value;
  it.each([
    ["the image cannot be drawn", answer("/x.png"), fail, { draws: 1, saves: 0 }],
    ["the file cannot be stored", fail, undefined, { draws: 1, saves: 1 }],
    ["the answer is no path", answer({ path: "/x.png" }), undefined, { draws: 1, saves: 1 }],
    ["the answer is an empty path", answer(""), undefined, { draws: 1, saves: 1 }],
  ] as const)("gives none for good when %s", async (_, save, draw, tried) => {
    const { store, counts } = icons(save, draw);
    expect(await store.pathOf("🚀")).toBeNull();
    expect(await store.pathOf("🚀")).toBeNull();
    expect(counts).toEqual(tried);
  });
});
