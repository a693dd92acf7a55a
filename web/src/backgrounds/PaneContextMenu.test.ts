import { describe, expect, it } from "vitest";
import { menuEntries, type PaneMenuState } from "./PaneContextMenu";

const english = (_ja: string, en: string) => en;
const rows = (state: Partial<PaneMenuState>) =>
  menuEntries({ cwd: "", hasDirBackground: false, hasProfileBackground: false, hasFavorites: false, hasCurrentBackground: false, ...state }, english).map(
    (entry) => (entry.kind === "sep" ? "--" : entry.kind === "head" ? `# ${entry.text}` : entry.text),
  );

const PROFILE_BASE = ["# Background for the whole profile", "From an image file…", "From stock photos…"];
const SETTINGS = ["--", "Open appearance settings…"];

describe("the pane menu's rows", () => {
  it.each<[string, Partial<PaneMenuState>, string[]]>([
    ["no folder: the profile section first", {}, [...PROFILE_BASE, ...SETTINGS]],
    [
      "a folder with its own background, favourites",
      { cwd: "/w/p", hasDirBackground: true, hasFavorites: true, hasCurrentBackground: true },
      [
        "# Background for this directory (/w/p)",
        "From an image file…",
        "From stock photos…",
        "From favorites…",
        "Clear background",
        "--",
        ...PROFILE_BASE,
        "From favorites…",
        "--",
        "★ Add current background to favorites",
        ...SETTINGS,
      ],
    ],
    [
      "a folder, a profile background",
      { cwd: "/w", hasProfileBackground: true, hasCurrentBackground: true },
      [
        "# Background for this directory (/w)",
        "From an image file…",
        "From stock photos…",
        "--",
        ...PROFILE_BASE,
        "Clear background",
        "--",
        "★ Add current background to favorites",
        ...SETTINGS,
      ],
    ],
  ])("%s", (_name, state, expected) => {
    expect(rows(state)).toEqual(expected);
  });
});
