import { describe, expect, it } from "vitest";
import { DEFAULT_PROFILE_SETTINGS, type Profile } from "../../settings/settingsRecords";
import type { TerminalEntry } from "../switcher/terminalEntries";
import { filterRows, jumpRows, plainUptime, uptimeParts } from "./profileJump";

const profile = (id: string, name: string): Profile => ({ id, name, settings: { ...DEFAULT_PROFILE_SETTINGS }, createdAt: 0 });
const entry = (paneId: number, profileId: string, profileName: string, tabLabel = "zsh"): TerminalEntry => ({
  tabId: 0,
  paneId,
  tabLabel,
  tabIcon: "",
  paneTitle: "",
  icon: "",
  profileName,
  profileId,
  activity: "idle",
  sessionName: "",
  linkParent: "",
  linkChildren: 0,
  look: { color: "#000000", image: "", dim: 0 },
  rect: { x: 0, y: 0, w: 1, h: 1 },
});

describe("profile-jump rows", () => {
  const profiles = [profile("web", "web backend"), profile("ops", "ops")];
  const entries = [entry(1, "gone", "old"), entry(2, "ops", "ops", "deploy"), entry(3, "web", "web backend"), entry(4, "web", "web backend", "api")];

  it("sort by the profile order, unknown profiles last, and number siblings of a shared profile", () => {
    expect(jumpRows(entries, profiles).map((r) => [r.entry.paneId, r.sibling])).toEqual([
      [3, 1],
      [4, 2],
      [2, 0],
      [1, 0],
    ]);
  });

  it.each([
    ["", [3, 4, 2, 1]],
    ["wb", [3, 4]],
    ["  WB ", [3, 4]],
    ["bw", []],
    ["dpl", [2]],
    ["api", [4]],
    ["zz", []],
  ])("filter %j keeps %j", (text, panes) => {
    expect(filterRows(jumpRows(entries, profiles), text).map((r) => r.entry.paneId)).toEqual(panes);
  });
});

describe("uptime", () => {
  it.each([
    [90_061, { days: 1, hours: 1 }, "1d 1h"],
    [86_400, { days: 1 }, "1d"],
    [3_600, { hours: 1 }, "1h"],
    [3_725, { hours: 1, minutes: 2 }, "1h 2m"],
    [61, { minutes: 1 }, "1m"],
    [59, { seconds: 59 }, "59s"],
    [-5, { seconds: 0 }, "0s"],
    [59.9, { seconds: 59 }, "59s"],
  ])("%d s", (seconds, parts, text) => {
    expect(uptimeParts(seconds)).toEqual(parts);
    expect(plainUptime(uptimeParts(seconds))).toBe(text);
  });
});
