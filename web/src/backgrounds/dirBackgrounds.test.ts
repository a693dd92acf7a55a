import { beforeEach, describe, expect, it, vi } from "vitest";
import { DIR_BACKGROUNDS_KEY, DirBackgroundStore, normalizeDir } from "./dirBackgrounds";

const stored = () => JSON.parse(localStorage.getItem(DIR_BACKGROUNDS_KEY) ?? "null");
const same = async (path: string) => path;

beforeEach(() => localStorage.clear());

describe("the folder store", () => {
  it.each([
    ["/a/b/", "/a/b"],
    ["  /a//  ", "/a"],
    ["///", "/"],
    ["", "/"],
  ])("normalises %j to %j", (dir, normal) => expect(normalizeDir(dir)).toBe(normal));

  it("keeps one item per folder, written with or without a trailing slash, and never matches a subfolder", async () => {
    const store = new DirBackgroundStore(same);
    await store.set("/work/proj/", "data:image/png;base64,AA==");
    await store.set("/work/proj", "data:image/png;base64,BB==");
    expect(stored().items).toHaveLength(1);
    expect(store.match("/work/proj")?.backgroundImage).toBe("data:image/png;base64,BB==");
    expect(store.match("/work/proj/")?.backgroundImage).toBe("data:image/png;base64,BB==");
    expect(store.match("/work/proj/src")).toBeUndefined();
    expect(store.match("/work")).toBeUndefined();
    expect(store.match("")).toBeUndefined();
  });

  it("matches a pane folder by the canonical path the core gave for it", async () => {
    const real = async (path: string) => path.replace("/link", "/real");
    const store = new DirBackgroundStore(real);
    await store.set("/link/p", "x");
    expect(store.snapshot()[0].dir).toBe("/real/p");
    expect(store.match("/link/p")).toBeUndefined();
    await store.resolveCwds(["/link/p", ""]);
    expect(store.match("/link/p")?.backgroundImage).toBe("x");
  });

  it("rewrites stored folders to their canonical form once per page", async () => {
    localStorage.setItem(DIR_BACKGROUNDS_KEY, JSON.stringify({ items: [{ id: "d1", dir: "/link/p", backgroundImage: "x" }] }));
    const real = vi.fn(async (path: string) => path.replace("/link", "/real"));
    const store = new DirBackgroundStore(real);
    await store.resolveStored();
    await store.resolveStored();
    expect(real).toHaveBeenCalledTimes(1);
    expect(stored().items).toEqual([{ id: "d1", dir: "/real/p", backgroundImage: "x" }]);
  });

  it("drops stored items of the wrong shape and reads broken text as empty", () => {
    localStorage.setItem(
      DIR_BACKGROUNDS_KEY,
      JSON.stringify({ items: [{ id: "a", dir: " ", backgroundImage: "x" }, { id: "b", dir: "/p", backgroundImage: "" }, 7, { id: "c", dir: "/p", backgroundImage: "x" }] }),
    );
    expect(new DirBackgroundStore(same).snapshot().map((i) => i.id)).toEqual(["c"]);
    localStorage.setItem(DIR_BACKGROUNDS_KEY, "{not json");
    expect(new DirBackgroundStore(same).snapshot()).toEqual([]);
  });
});
