import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BG_FAVORITES_KEY, BgFavoritesStore } from "./bgFavorites";

const same = async (value: string) => value;
const values = (store: BgFavoritesStore) => store.snapshot().map((item) => item.dataUrl);

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("the favourites store", () => {
  it("keeps the newest 16, and moves a value added again to the front with the same id", async () => {
    let now = 0;
    const store = new BgFavoritesStore(same, () => ++now);
    for (let i = 1; i <= 17; i++) await store.add(`v${i}`);
    expect(values(store)).toHaveLength(16);
    expect(values(store)[0]).toBe("v17");
    expect(values(store)).not.toContain("v1");

    const id = store.snapshot().find((item) => item.dataUrl === "v5")!.id;
    await store.add("v5");
    expect(values(store)[0]).toBe("v5");
    expect(store.snapshot()[0].id).toBe(id);
    expect(values(store).filter((v) => v === "v5")).toHaveLength(1);
    expect(JSON.parse(localStorage.getItem(BG_FAVORITES_KEY)!).items).toEqual(store.snapshot());
  });

  it("stores the saved file's address of a picture, not the picture", async () => {
    const store = new BgFavoritesStore(async () => "http://x/files/saved.jpg");
    await store.add("data:image/jpeg;base64,AA==");
    expect(values(store)).toEqual(["http://x/files/saved.jpg"]);
  });

  it("drops the oldest items until the storage takes the list", async () => {
    const store = new BgFavoritesStore(same);
    for (const v of ["a", "b", "c"]) await store.add(v);
    // A storage that takes at most two items.
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation((_key: string, text: string) => {
      if ((JSON.parse(text) as { items: unknown[] }).items.length > 2) throw new DOMException("full", "QuotaExceededError");
    });
    await store.add("d");
    expect(values(store)).toEqual(["d", "c"]);
    expect(setItem).toHaveBeenCalledTimes(3);
  });

  it("seeds a fresh page from the backgrounds in use, first value first, once", () => {
    const store = new BgFavoritesStore(same, () => 1000);
    store.seedFromExisting(["a", "", "b", "a"]);
    expect(values(store)).toEqual(["a", "b"]);
    store.seedFromExisting(["c"]);
    expect(values(store)).toEqual(["a", "b"]);
  });

  it("seeds nothing when the key exists, even holding an empty list", () => {
    localStorage.setItem(BG_FAVORITES_KEY, '{"items":[]}');
    const store = new BgFavoritesStore(same);
    store.seedFromExisting(["a"]);
    expect(values(store)).toEqual([]);
  });
});
