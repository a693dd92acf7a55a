import { describe, expect, it } from "vitest";
import { leaveRoomForWindowButtons, readWindowButtons, USUAL_WINDOW_BUTTONS } from "./windowButtons";

describe("window buttons", () => {
  it.each([
    [{ start: 0, end: 3 }, { start: 0, end: 3 }],
    [{ start: 3, end: 0 }, { start: 3, end: 0 }],
    [{ start: 1, end: 2 }, { start: 1, end: 2 }],
    [{ start: 0, end: 0 }, { start: 0, end: 0 }],
    [undefined, USUAL_WINDOW_BUTTONS],
    [null, USUAL_WINDOW_BUTTONS],
    ["left", USUAL_WINDOW_BUTTONS],
    [{ start: 4, end: 0 }, USUAL_WINDOW_BUTTONS],
    [{ start: -1, end: 1 }, USUAL_WINDOW_BUTTONS],
    [{ start: 1.5, end: 1 }, USUAL_WINDOW_BUTTONS],
    [{ start: "1", end: 1 }, USUAL_WINDOW_BUTTONS],
    [{ end: 3 }, USUAL_WINDOW_BUTTONS],
  ])("reads %j from the host as %j", (value, expected) => {
    expect(readWindowButtons(value)).toEqual(expected);
  });

  it("leaves room at the end that has the buttons and the plain padding at the other", () => {
    const root = document.createElement("div");
    leaveRoomForWindowButtons(root, { __ORMAVEL_WINDOW_BUTTONS__: { start: 0, end: 3 } });
    expect(root.style.getPropertyValue("--window-buttons-start")).toBe("8px");
    expect(root.style.getPropertyValue("--window-buttons-end")).toBe("96px");
    leaveRoomForWindowButtons(root, { __ORMAVEL_WINDOW_BUTTONS__: { start: 3, end: 0 } });
    expect(root.style.getPropertyValue("--window-buttons-start")).toBe("96px");
    expect(root.style.getPropertyValue("--window-buttons-end")).toBe("8px");
  });
});
