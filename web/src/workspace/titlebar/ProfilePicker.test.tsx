import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { LangProvider } from "../../i18n/LangProvider";
import { DEFAULT_PROFILE_SETTINGS, type Profile } from "../../settings/settingsRecords";
import { placePicker } from "./pickerPlacement";
import { ProfilePicker } from "./ProfilePicker";
import { mountPerTest } from "../../testing/mountPerTest";

const profile = (id: string, name: string): Profile => ({ id, name, settings: { ...DEFAULT_PROFILE_SETTINGS }, createdAt: 0 });
const PROFILES = [profile("a", "Alpha"), profile("b", "Beta"), profile("c", "Gamma")];

const view = mountPerTest();
let chosen: string[];

function render(value = "a") {
  act(() =>
    view.root.render(
      <LangProvider>
        <input data-testid="before" />
        <ProfilePicker value={value} profiles={PROFILES} onChange={(id) => chosen.push(id)} title="Profile" />
      </LangProvider>,
    ),
  );
}
const button = () => view.host.querySelector<HTMLButtonElement>(".profile-picker")!;
const filter = () => document.querySelector<HTMLInputElement>(".profile-picker-filter");
const cursorName = () => document.querySelector(".profile-picker-cursor .profile-picker-name")?.textContent;
const shownNames = () => [...document.querySelectorAll(".profile-picker-option .profile-picker-name")].map((e) => e.textContent);

function open() {
  act(() => {
    button().dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    button().click();
  });
}
function press(key: string) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  act(() => void filter()!.dispatchEvent(event));
  return event;
}
function type(text: string) {
  const input = filter()!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

beforeEach(() => {
  chosen = [];
});

describe("the profile picker's keys", () => {
  it("moves the cursor with Down and Up, wrapping both ways, and Return chooses", () => {
    render();
    open();
    expect(cursorName()).toBe("Alpha");
    press("ArrowUp");
    expect(cursorName()).toBe("Gamma");
    press("ArrowDown");
    press("ArrowDown");
    expect(cursorName()).toBe("Beta");
    press("Enter");
    expect(chosen).toEqual(["b"]);
    expect(filter()).toBeNull();
  });

  it("filters by name ignoring case, puts the cursor back on the first match, and shows when nothing matches", () => {
    render();
    open();
    press("ArrowDown");
    type("MA");
    expect(shownNames()).toEqual(["Gamma"]);
    expect(cursorName()).toBe("Gamma");
    type("zz");
    expect(shownNames()).toEqual([]);
    expect(document.querySelector(".profile-picker-empty")).not.toBeNull();
    press("Enter");
    expect(chosen).toEqual([]);
  });

  it("closes on Escape without letting the key go further, empties the filter and gives the focus back", () => {
    render();
    const before = view.host.querySelector<HTMLInputElement>("[data-testid=before]")!;
    before.focus();
    open();
    type("Be");
    const escape = press("Escape");
    expect(escape.defaultPrevented).toBe(true);
    expect(filter()).toBeNull();
    expect(document.activeElement).toBe(before);
    open();
    expect(filter()!.value).toBe("");
  });

  it("only closes when the current profile is chosen", () => {
    render("c");
    open();
    press("ArrowUp");
    press("Enter");
    expect(chosen).toEqual([]);
    expect(filter()).toBeNull();
  });
});

describe("where the list opens", () => {
  const screen = { width: 1000, height: 600 };
  it.each([
    ["below when it fits below", { left: 100, top: 10, bottom: 34, width: 120 }, 3, undefined, { top: 38 }],
    ["above when it fits only above", { left: 100, top: 500, bottom: 524, width: 120 }, 3, 200, { bottom: 104 }],
    ["below when neither side has room but above has less", { left: 100, top: 100, bottom: 124, width: 120 }, 20, 550, { top: 128 }],
    ["before measuring, from the count (30 each + 12, at most 320)", { left: 100, top: 340, bottom: 364, width: 120 }, 40, undefined, { bottom: 264 }],
  ])("%s", (_, button, entries, measured, expected) => {
    expect(placePicker(button, screen, entries, measured)).toMatchObject(expected);
  });

  it("keeps its left edge inside the window and is at least 180 px wide", () => {
    expect(placePicker({ left: 950, top: 0, bottom: 20, width: 40 }, screen, 1)).toMatchObject({ left: 1000 - 180 - 4, minWidth: 180 });
    expect(placePicker({ left: -20, top: 0, bottom: 20, width: 240 }, screen, 1)).toMatchObject({ left: 4, minWidth: 240 });
  });
});
