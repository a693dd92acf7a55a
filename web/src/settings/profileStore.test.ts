import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { loadAppPrefs } from "./appPrefs";
import {
  addProfile,
  deleteProfile,
  loadProfileStore,
  profilesInDisplayOrder,
  reorderProfile,
  switchProfile,
} from "./profileStore";
import { DEFAULT_APP_PREFS, DEFAULT_PROFILE_SETTINGS, type Profile, type ProfileStore } from "./settingsRecords";

const profile = (id: string, settings: object = {}, extra: object = {}) => ({ id, name: id, settings, createdAt: 1, ...extra });
const store = (profiles: object[], activeId?: string) => JSON.stringify({ profiles, activeId });
const stored = (key: string) => localStorage.getItem(key);
const storedJson = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");

beforeEach(() => localStorage.clear());

describe("loading the profile store from each stored shape", () => {
  type Case = {
    name: string;
    storage: Record<string, string>;
    names: string[];
    active: number;
    fontSizes: (number | null)[];
    appFontSize: number | undefined;
  };
  const cases: Case[] = [
    {
      name: "nothing stored: one default profile, app font size 13",
      storage: {},
      names: ["既定"],
      active: 0,
      fontSizes: [null],
      appFontSize: 13,
    },
    {
      name: "an entry without an id is dropped, a blank name becomes 無題, an unknown active id falls to the first",
      storage: { "ormavel.profiles.v1": store([{ name: "no id" }, { ...profile("a"), name: "   " }, profile("b")], "zzz") },
      names: ["無題", "b"],
      active: 0,
      fontSizes: [null, null],
      appFontSize: 13,
    },
    {
      name: "font sizes 15 (active), 15 and 12 become null, null and 12; the app size becomes 15",
      storage: {
        "ormavel.profiles.v1": store(
          [profile("a", { fontSize: 12 }), profile("b", { fontSize: 15 }), profile("c", { fontSize: 15 })],
          "b",
        ),
      },
      names: ["a", "b", "c"],
      active: 1,
      fontSizes: [12, null, null],
      appFontSize: 15,
    },
    {
      name: "unreadable profiles start over from the legacy single-profile settings",
      storage: { "ormavel.profiles.v1": "{not json", "ormavel.settings.v1": JSON.stringify({ themeName: "nord", fontSize: 14 }) },
      names: ["既定"],
      active: 0,
      fontSizes: [null],
      appFontSize: 14,
    },
    {
      name: "an empty profile list counts as no store",
      storage: { "ormavel.profiles.v1": store([]) },
      names: ["既定"],
      active: 0,
      fontSizes: [null],
      appFontSize: 13,
    },
    {
      name: "with the scope flag set nothing is migrated",
      storage: {
        "ormavel.profiles.v1": store([profile("a", { fontSize: 15 })], "a"),
        "ormavel.font-size-scope.v1": "1",
      },
      names: ["a"],
      active: 0,
      fontSizes: [15],
      appFontSize: undefined,
    },
  ];

  it.each(cases)("$name", ({ storage, names, active, fontSizes, appFontSize }) => {
    for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    const loaded = loadProfileStore();
    expect(loaded.profiles.map((p) => p.name)).toEqual(names);
    expect(loaded.activeId).toBe(loaded.profiles[active].id);
    expect(loaded.profiles.map((p) => p.settings.fontSize)).toEqual(fontSizes);
    expect(storedJson("ormavel.app-prefs.v1")?.fontSize).toBe(appFontSize);
    expect(stored("ormavel.font-size-scope.v1")).toBe("1");
  });

  it("fills every missing setting from the defaults and keeps the legacy theme", () => {
    localStorage.setItem("ormavel.settings.v1", JSON.stringify({ themeName: "nord" }));
    const [only] = loadProfileStore().profiles;
    expect(only.settings).toEqual({ ...DEFAULT_PROFILE_SETTINGS, themeName: "nord" });
  });

  it("writes the migrated store, and a second load changes nothing", () => {
    const first = loadProfileStore();
    expect(storedJson("ormavel.profiles.v1")).toEqual(first);
    const snapshot = { ...localStorage };
    expect(loadProfileStore()).toEqual(first);
    expect({ ...localStorage }).toEqual(snapshot);
  });

  it("keeps a stored createdAt and numbers entries without one by position", () => {
    localStorage.setItem("ormavel.profiles.v1", store([profile("a", {}, { createdAt: 99 }), { id: "b", name: "b" }]));
    expect(loadProfileStore().profiles.map((p) => p.createdAt)).toEqual([99, 1]);
  });
});

describe("loading the app preferences", () => {
  const complete = { ...DEFAULT_APP_PREFS, fontSize: 18 };
  type Case = { name: string; storage: Record<string, string>; expected: object; written: boolean };
  const cases: Case[] = [
    {
      name: "a complete record is taken as it is and not written",
      storage: { "ormavel.app-prefs.v1": JSON.stringify(complete) },
      expected: complete,
      written: false,
    },
    {
      name: "a record without persistentTerminals is completed and written back",
      storage: { "ormavel.app-prefs.v1": JSON.stringify({ fontSize: 16 }) },
      expected: { ...DEFAULT_APP_PREFS, fontSize: 16 },
      written: true,
    },
    {
      name: "valid fields of the active profile fill the gaps; gemma3:12b is replaced; invalid ones are skipped",
      storage: {
        "ormavel.profiles.v1": store(
          [
            profile("a", { aiProvider: "proxy" }),
            profile("b", { ollamaModel: "gemma3:12b", aiProvider: "claude", tabTitleFormat: "x", claudeModel: "" }),
          ],
          "b",
        ),
        "ormavel.app-prefs.v1": JSON.stringify({ aiProvider: "ollama" }),
      },
      expected: { ...DEFAULT_APP_PREFS, ollamaModel: "qwen3-coder:30b" },
      written: true,
    },
    {
      name: "nothing stored: the defaults, written",
      storage: {},
      expected: DEFAULT_APP_PREFS,
      written: true,
    },
    {
      name: "an unreadable record gives the defaults and writes nothing",
      storage: { "ormavel.app-prefs.v1": "[1" },
      expected: DEFAULT_APP_PREFS,
      written: false,
    },
  ];

  it.each(cases)("$name", ({ storage, expected, written }) => {
    for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    const before = stored("ormavel.app-prefs.v1");
    expect(loadAppPrefs()).toEqual(expected);
    if (written) expect(storedJson("ormavel.app-prefs.v1")).toEqual(expected);
    else expect(stored("ormavel.app-prefs.v1")).toBe(before);
  });

  it("after the first window load both records are complete and stay as they are", () => {
    loadProfileStore();
    const prefs = loadAppPrefs();
    expect(prefs.fontSize).toBe(13);
    const snapshot = { ...localStorage };
    loadProfileStore();
    expect(loadAppPrefs()).toEqual(prefs);
    expect({ ...localStorage }).toEqual(snapshot);
  });
});

describe("profile operations", () => {
  beforeEach(() => applyLanguage("en"));
  afterEach(() => resetLanguageForTest());

  const two: ProfileStore = {
    profiles: [
      { id: "w", name: "Work", settings: { ...DEFAULT_PROFILE_SETTINGS, themeName: "nord" }, createdAt: 1 },
      { id: "h", name: "Home", settings: { ...DEFAULT_PROFILE_SETTINGS }, createdAt: 2 },
    ],
    activeId: "w",
  };

  it("names a new profile by count and a copy after the active one, and makes it active", () => {
    const added = addProfile(two, false, "n", 5);
    expect(added.profiles[2]).toEqual({ id: "n", name: "Profile 3", settings: DEFAULT_PROFILE_SETTINGS, createdAt: 5 });
    expect(added.activeId).toBe("n");
    const copied = addProfile(two, true, "c", 6);
    expect(copied.profiles[2].name).toBe("Work copy");
    expect(copied.profiles[2].settings.themeName).toBe("nord");
    expect(copied.profiles[2].settings).not.toBe(two.profiles[0].settings);
  });

  it("never deletes the last profile, and moves the active mark off a deleted one", () => {
    const one: ProfileStore = { profiles: [two.profiles[0]], activeId: "w" };
    expect(deleteProfile(one, "w")).toBe(one);
    expect(deleteProfile(two, "w")).toEqual({ profiles: [two.profiles[1]], activeId: "h" });
    expect(deleteProfile(two, "h").activeId).toBe("w");
  });

  it("ignores switches and moves that name nothing new", () => {
    expect(switchProfile(two, "w")).toBe(two);
    expect(switchProfile(two, "nope")).toBe(two);
    expect(switchProfile(two, "h").activeId).toBe("h");
    expect(reorderProfile(two, "w", "w")).toBe(two);
    expect(reorderProfile(two, "w", "nope")).toBe(two);
  });

  it("moves a profile to the place the target had before the removal", () => {
    const ids = (s: ProfileStore) => s.profiles.map((p) => p.id);
    const four: ProfileStore = { profiles: ["a", "b", "c", "d"].map((id) => ({ ...two.profiles[0], id })), activeId: "a" };
    expect(ids(reorderProfile(four, "a", "c"))).toEqual(["b", "c", "a", "d"]);
    expect(ids(reorderProfile(four, "d", "b"))).toEqual(["a", "d", "b", "c"]);
  });

  it("lists by name with numbers by value, ignoring case and accents, ties by creation", () => {
    const named = (name: string, createdAt: number): Profile => ({ ...two.profiles[0], id: name + createdAt, name, createdAt });
    const list = [named("profile 10", 1), named("Profile 2", 2), named("élan", 3), named("Elan", 0)];
    expect(profilesInDisplayOrder(list, "name", "en").map((p) => p.id)).toEqual(["Elan0", "élan3", "Profile 22", "profile 101"]);
    expect(profilesInDisplayOrder(list, "created").map((p) => p.createdAt)).toEqual([0, 1, 2, 3]);
    expect(profilesInDisplayOrder(list, "manual")).toEqual(list);
  });
});
