import { beforeEach, describe, expect, it } from "vitest";
import { leaf, split } from "../workspace/layoutTree";
import { readSavedSession, rebuildSavedTabs, SESSION_KEY } from "../workspace/savedSession";
import type { ProfileContext } from "../workspace/workspaceLayout";
import { loadAppPrefs } from "./appPrefs";
import { loadProfileStore } from "./profileStore";
import { DEFAULT_APP_PREFS, DEFAULT_PROFILE_SETTINGS } from "./settingsRecords";

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("ormavel.font-size-scope.v1", "1");
});

describe("stored profile settings of the wrong type take their defaults", () => {
  const cases: { field: string; stored: unknown }[] = [
    { field: "icon", stored: null },
    { field: "icon", stored: 5 },
    { field: "cwd", stored: 3 },
    { field: "fontSize", stored: "13" },
    { field: "fontSize", stored: 0 },
    { field: "fontFamily", stored: "" },
    { field: "fontWeight", stored: "bold" },
    { field: "lineHeight", stored: 0.5 },
    { field: "themeName", stored: ["nord"] },
    { field: "opacity", stored: 7 },
    { field: "backgroundDim", stored: Number.NaN },
    { field: "inactiveDim", stored: true },
  ];
  it.each(cases)("$field = $stored", ({ field, stored }) => {
    const settings = { themeName: "nord", [field]: stored };
    localStorage.setItem("ormavel.profiles.v1", JSON.stringify({ profiles: [{ id: "a", name: "A", settings }], activeId: "a" }));
    const [profile] = loadProfileStore().profiles;
    const expected = { ...DEFAULT_PROFILE_SETTINGS, themeName: field === "themeName" ? "tokyo-night" : "nord" };
    expect(profile.settings).toEqual(expected);
  });

  it("keeps every field that is valid, null font size included", () => {
    const settings = { ...DEFAULT_PROFILE_SETTINGS, fontSize: 15, icon: "chip:Go:#00add8", cwd: "~/src", opacity: 0.8 };
    localStorage.setItem("ormavel.profiles.v1", JSON.stringify({ profiles: [{ id: "a", name: "A", settings }] }));
    expect(loadProfileStore().profiles[0].settings).toEqual(settings);
  });
});

describe("stored app preferences of the wrong type take their defaults", () => {
  const wrong: Record<string, unknown> = {
    fontSize: "big",
    focusFollowsMouse: "yes",
    swipeSwitchesTabs: 1,
    aiInputMode: "sidebar",
    tabTitleFormat: null,
    tabTitleTemplate: 42,
    switcherLayout: ["grid"],
    settingsTab: {},
    logKeepDays: -3,
    persistentTerminals: "true",
  };
  it.each([
    ["a complete record", { ...DEFAULT_APP_PREFS, claudeModel: "kept", ...wrong }],
    ["a record that is completed and written back", { claudeModel: "kept", ...wrong }],
  ])("%s", (_name, stored) => {
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify(stored));
    expect(loadAppPrefs()).toEqual({ ...DEFAULT_APP_PREFS, claudeModel: "kept" });
  });

  it.each([["[]"], ["7"], ["null"]])("a record stored as %s reads as the defaults", (text) => {
    localStorage.setItem("ormavel.app-prefs.v1", text);
    expect(loadAppPrefs()).toEqual(DEFAULT_APP_PREFS);
  });
});

describe("a stored session of the wrong shape", () => {
  const ctx: ProfileContext = {
    activeProfileId: "p",
    firstProfileId: "p",
    profileExists: (id) => id === "p",
    profileOfPane: () => undefined,
    startFolder: () => undefined,
  };
  const tabWithRatio = (ratio: unknown) => ({ root: { type: "split", dir: "row", ratio, a: leaf(1), b: leaf(2) } });

  it.each([
    { stored: 1.7, ratio: 0.9 },
    { stored: -2, ratio: 0.1 },
    { stored: "x", ratio: 0.5 },
    { stored: null, ratio: 0.5 },
    { stored: 0.3, ratio: 0.3 },
  ])("a split ratio of $stored becomes $ratio", ({ stored, ratio }) => {
    localStorage.setItem(SESSION_KEY, JSON.stringify([tabWithRatio(stored)]));
    expect(rebuildSavedTabs(readSavedSession(), ctx).layout.tabs[0].root).toEqual(split("row", ratio, leaf(0), leaf(1)));
  });

  it.each([['{"tabs": 3}'], ['"tabs"'], ["null"], ["not json"]])("%s holds no tabs", (text) => {
    localStorage.setItem(SESSION_KEY, text);
    expect(readSavedSession()).toEqual([]);
  });

  it("reads wrong-typed tab fields as missing", () => {
    const tab = { title: 5, root: leaf(1), activePane: "1", profiles: [3], cwds: { "1": 7 }, termSessionIds: "x" };
    localStorage.setItem(SESSION_KEY, JSON.stringify([tab]));
    const { layout, created } = rebuildSavedTabs(readSavedSession(), ctx);
    expect(layout.tabs).toEqual([{ id: 0, title: "zsh", root: leaf(0), activePane: 0 }]);
    expect(created).toEqual([{ id: 0, profileId: "p" }]);
  });
});
