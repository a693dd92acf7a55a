import { describe, expect, it } from "vitest";
import { tabActivity, type PaneActivity } from "./activity";

describe("a tab's activity", () => {
  it.each<[string, PaneActivity[], PaneActivity]>([
    ["no panes known", [], "idle"],
    ["all idle", ["idle", "idle"], "idle"],
    ["one running", ["idle", "running"], "running"],
    ["finished over running", ["running", "finished"], "finished"],
    ["awaiting over everything", ["finished", "awaiting", "running"], "awaiting"],
  ])("%s", (_, states, expected) => {
    const activity = new Map(states.map((state, i) => [i, state]));
    expect(tabActivity([0, 1, 2], activity)).toBe(expected);
  });

  it("counts only the tab's own panes", () => {
    expect(tabActivity([1], new Map<number, PaneActivity>([[0, "awaiting"], [1, "running"]]))).toBe("running");
  });
});
