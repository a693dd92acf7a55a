import { describe, expect, it } from "vitest";
import { noticeName } from "./noticeName";

describe("notice name of a pane", () => {
  it.each([
    ["one pane: the tab label first", ["api", "vim", "/home/u/src", 1], "api"],
    ["one pane without label: the title", [" ", "vim", "/home/u/src", 1], "vim"],
    ["one pane: then the folder", ["", "", "/home/u/src/", 1], "src"],
    ["several panes: the title first", ["api", "vim", "/home/u/src", 2], "vim"],
    ["several panes: then the folder, then the label", ["api", "", "/", 3], "api"],
    ["nothing known", ["", "", "", 2], "zsh"],
  ] as const)("%s", (_, [tab, title, folder, count], name) => {
    expect(noticeName(tab, title, folder, count)).toBe(name);
  });
});
