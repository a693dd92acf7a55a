import { describe, expect, it } from "vitest";
import { DEFAULT_NOTIFY_SETTINGS, notifySettingsFrom } from "./notifySettings";

describe("stored notification settings", () => {
  it.each([
    ["not an object", "x", {}],
    ["every field good", { enabled: false, idleSeconds: 0.5, sound: false, askSound: " Tink ", doneSound: "Pop", placement: "top-left" },
      { enabled: false, idleSeconds: 0.5, sound: false, askSound: "Tink", doneSound: "Pop", placement: "top-left" }],
    ["bad fields take defaults", { enabled: "yes", idleSeconds: -1, sound: 1, askSound: "  ", doneSound: 3, placement: "middle" }, {}],
    ["a number that is not finite", { idleSeconds: Infinity }, {}],
    ["the former default sounds", { askSound: "Ping", doneSound: "Glass" }, {}],
    ["one former sound alone stays", { askSound: "Ping" }, { askSound: "Ping" }],
  ])("%s", (_, stored, fields) => {
    expect(notifySettingsFrom(stored)).toEqual({ ...DEFAULT_NOTIFY_SETTINGS, ...fields });
  });
});
