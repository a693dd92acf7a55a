import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DEFAULT_APP_PREFS } from "../settings/settingsRecords";
import { setHomeFolder } from "./folders";
import { tabLabel } from "./tabLabel";

const prefs = (tabTitleFormat: typeof DEFAULT_APP_PREFS.tabTitleFormat, tabTitleTemplate = "{index}: {dir}") => ({
  tabTitleFormat,
  tabTitleTemplate,
});

describe("tab labels", () => {
  beforeAll(() => setHomeFolder("/home/u"));
  afterAll(() => setHomeFolder(""));

  it.each([
    ["tail", "", "/home/u/src/app", "app"],
    ["tail", "", "/", "/"],
    ["tail", "~", "/home/u", "~"],
    ["tail", "app", "/home/u/src/app", "app"],
    ["tail", "vim notes.md", "/home/u/src/app", "vim notes.md"],
    ["two", "", "/home/u/src/app", "src/app"],
    ["two", "", "/home/u", "~"],
    ["full", "", "/home/u/src/app", "~/src/app"],
    ["full", "", "/Users/u/src/app", "/Users/u/src/app"],
    ["full", "", "/opt/x", "/opt/x"],
    ["tail", "", undefined, "zsh"],
    ["full", "top", undefined, "top"],
  ] as const)("%s of title %j in %j is %j", (format, title, folder, label) =>
    expect(tabLabel({ title, folder, index: 1 }, prefs(format))).toBe(label),
  );

  it.each([
    ["{index}: {dir}", "/home/u/src/app", "3: app"],
    ["{path} | {path2} | {title}", "/home/u/src/app", "~/src/app | src/app | t"],
    ["{dir}", undefined, "t"],
    ["{constructor} {nope}", "/x", "{constructor} {nope}"],
    ["  {path}  ", undefined, "zsh"],
  ])("custom %j in %j is %j", (template, folder, label) =>
    expect(tabLabel({ title: "t", folder, index: 3 }, prefs("custom", template))).toBe(label),
  );
});
