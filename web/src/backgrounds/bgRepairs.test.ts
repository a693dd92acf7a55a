import { beforeEach, describe, expect, it } from "vitest";
import { BG_FAVORITES_KEY } from "./bgFavorites";
import { migrateBackgroundStorage, moveBgPaths } from "./bgRepairs";
import { DIR_BACKGROUNDS_KEY } from "./dirBackgrounds";

const PROFILES = "ormavel.profiles.v1";
const PICTURE = "data:image/jpeg;base64,AA==";

beforeEach(() => localStorage.clear());

describe("moveBgPaths", () => {
  it("rewrites the old identifier in the background stores only, and counts the keys it changed", () => {
    const oldPath = "/home/u/.local/share/com.ormavel.app/backgrounds/a.jpg";
    localStorage.setItem(PROFILES, JSON.stringify({ profiles: [{ settings: { backgroundImage: oldPath } }] }));
    localStorage.setItem(DIR_BACKGROUNDS_KEY, '{"items":[]}');
    localStorage.setItem("ormavel.other", "com.ormavel.app");
    expect(moveBgPaths()).toBe(1);
    expect(localStorage.getItem(PROFILES)).toContain("/com.ormavel.mac/backgrounds/a.jpg");
    expect(localStorage.getItem(PROFILES)).not.toContain("com.ormavel.app");
    expect(localStorage.getItem("ormavel.other")).toBe("com.ormavel.app");
    expect(moveBgPaths()).toBe(0);
  });
});

describe("migrateBackgroundStorage", () => {
  const store = () => {
    localStorage.setItem(PROFILES, JSON.stringify({ profiles: [{ id: "p", settings: { backgroundImage: PICTURE } }, { id: "q", settings: {} }] }));
    localStorage.setItem(DIR_BACKGROUNDS_KEY, JSON.stringify({ items: [{ id: "d", dir: "/p", backgroundImage: PICTURE }] }));
    localStorage.setItem(BG_FAVORITES_KEY, JSON.stringify({ items: [{ id: "f", dataUrl: PICTURE, createdAt: 1 }] }));
  };

  it("turns every inline picture into the saved file's address", async () => {
    store();
    await migrateBackgroundStorage(async () => "saved");
    expect(JSON.parse(localStorage.getItem(PROFILES)!).profiles[0].settings.backgroundImage).toBe("saved");
    expect(JSON.parse(localStorage.getItem(DIR_BACKGROUNDS_KEY)!).items[0].backgroundImage).toBe("saved");
    expect(JSON.parse(localStorage.getItem(BG_FAVORITES_KEY)!).items[0].dataUrl).toBe("saved");
  });

  it("keeps the picture when the save fails (the store hands it back), and stops quietly at text that is not JSON", async () => {
    store();
    await migrateBackgroundStorage(async (value) => value);
    expect(JSON.parse(localStorage.getItem(PROFILES)!).profiles[0].settings.backgroundImage).toBe(PICTURE);

    localStorage.setItem(PROFILES, "data:image not json");
    await expect(migrateBackgroundStorage(async () => "saved")).resolves.toBeUndefined();
    expect(JSON.parse(localStorage.getItem(DIR_BACKGROUNDS_KEY)!).items[0].backgroundImage).toBe(PICTURE);
  });

  it("drops a large legacy settings text once profiles exist", async () => {
    localStorage.setItem("ormavel.settings.v1", "x".repeat(100_001));
    localStorage.setItem(PROFILES, "{}");
    await migrateBackgroundStorage(async (v) => v);
    expect(localStorage.getItem("ormavel.settings.v1")).toBeNull();
  });
});
