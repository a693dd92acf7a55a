import { describe, expect, it } from "vitest";
import { paneUuid, readPaneUuid, setPaneUuid, snapshotKey, terminalSessionId, windowNumber } from "./paneIdentity";

describe("pane identity", () => {
  it.each([
    ["main", 0],
    ["w2", 2],
    ["w3", 3],
    ["toast", 1],
    ["w0", 1],
  ])("window %s has number %d", (label, n) => expect(windowNumber(label)).toBe(n));

  it("gives every pane its own upper-case UUID and keeps it", () => {
    const a = terminalSessionId("w2", 1, 100);
    expect(a).toMatch(/^w2t1p100:[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$/);
    expect(terminalSessionId("w2", 5, 100).split(":")[1]).toBe(a.split(":")[1]);
    expect(paneUuid(101)).not.toBe(paneUuid(100));
    expect(snapshotKey(a)).toBe(paneUuid(100));
    expect(snapshotKey("w0t0p0")).toBe("");
  });

  it("uses a restored UUID and ignores an empty one", () => {
    expect(readPaneUuid(200)).toBeUndefined();
    setPaneUuid(200, "");
    expect(readPaneUuid(200)).toBeUndefined();
    setPaneUuid(200, "0A1B2C3D-0000-4000-A000-000000000000");
    expect(terminalSessionId("main", 0, 200)).toBe("w0t0p200:0A1B2C3D-0000-4000-A000-000000000000");
  });
});
