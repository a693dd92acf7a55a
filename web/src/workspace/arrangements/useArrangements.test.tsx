import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../../i18n/language";
import { leaf } from "../layoutTree";
import type { StoredTab } from "../savedSession";
import { ARRANGEMENTS_KEY } from "./arrangementStore";
import { useArrangements, type Arrangements, type ReadIterm } from "./useArrangements";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const STORED = JSON.stringify({ items: [{ id: "a", name: "one", tabs: [{ root: leaf(0) }] }], defaultId: "a" });
let hook: Arrangements;
let restored: StoredTab[][];

function Probe({ readIterm }: { readIterm: ReadIterm }) {
  hook = useArrangements(
    {
      snapshot: () => [{ title: "t", root: leaf(5), activePane: 5, profiles: {}, cwds: {} }],
      restoreTabs: (tabs) => restored.push([...tabs]),
    },
    readIterm,
  );
  return null;
}

function mount(readIterm: ReadIterm) {
  act(() => createRoot(document.createElement("div")).render(<Probe readIterm={readIterm} />));
}

beforeEach(async () => {
  localStorage.clear();
  localStorage.setItem(ARRANGEMENTS_KEY, STORED);
  restored = [];
  await applyLanguage("en");
});
afterEach(resetLanguageForTest);

const iterm = JSON.stringify({ one: [{ Tabs: [{ Root: { "View Type": "SessionView" } }] }], two: [{ Tabs: [{ Root: {} }] }] });

describe("the layouts menu's operations", () => {
  it.each<[string, ReadIterm, string]>([
    ["an empty answer", async () => " \n", "No saved iTerm2 arrangements found"],
    ["text that is not JSON", async () => "{nope", "Import failed: "],
    ["no usable arrangement", async () => JSON.stringify({ x: [{ Tabs: [{}] }] }), "No arrangements to import"],
    ["the command's message", () => Promise.reject("HOME が取得できません"), "Import failed: HOME が取得できません"],
  ])("leaves the store as it was after %s", async (_name, readIterm, message) => {
    mount(readIterm);
    await act(() => hook.importFromIterm());
    expect(hook.arrImportMsg.startsWith(message)).toBe(true);
    expect(localStorage.getItem(ARRANGEMENTS_KEY)).toBe(STORED);
  });

  it("imports by name, saves, restores and deletes", async () => {
    mount(async () => iterm);
    await act(() => hook.importFromIterm());
    expect(hook.arrImportMsg).toBe("Imported 2 arrangement(s)");
    expect(hook.arrangements.items.map((i) => i.name)).toEqual(["one", "two"]);
    expect(hook.arrangements.defaultId).toBeNull();

    act(() => hook.setArrName("mine"));
    act(() => hook.saveArrangement(hook.arrName));
    expect(hook.arrName).toBe("");
    const saved = hook.arrangements.items[2];
    expect([saved.name, saved.tabs[0].root]).toEqual(["mine", leaf(5)]);
    expect(JSON.parse(localStorage.getItem(ARRANGEMENTS_KEY)!).items[2].name).toBe("mine");

    act(() => hook.restoreArrangement(saved.id));
    expect(restored).toEqual([[saved.tabs[0]]]);
    act(() => hook.deleteArrangement(saved.id));
    act(() => hook.restoreArrangement(saved.id));
    expect(restored.length).toBe(1);
    expect(hook.arrangements.items.length).toBe(2);
  });
});
