import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../../i18n/language";
import { leaf, split } from "../layoutTree";
import type { SavedTab } from "../savedSession";
import {
  ARRANGEMENTS_KEY,
  readArrangements,
  readDefaultArrangementTabs,
  withDefaultToggled,
  withImported,
  withSaved,
  withoutArrangement,
  writeArrangements,
  type Arrangement,
  type ArrangementStore,
} from "./arrangementStore";

const tab = (title: string): SavedTab => ({ title, root: leaf(0), activePane: 0, profiles: { "0": "plain" }, cwds: {} });
const item = (id: string, name: string): Arrangement => ({ id, name, tabs: [tab(name)] });
const empty: ArrangementStore = { items: [], defaultId: null };

beforeEach(() => localStorage.clear());
afterEach(resetLanguageForTest);

describe("saved arrangements", () => {
  it("names unnamed ones by their place, and keeps the launch mark only on an existing one", async () => {
    await applyLanguage("en");
    const one = withSaved(empty, "  ", [tab("a")]);
    const two = withSaved(one, "", [tab("b")]);
    expect(two.items.map((i) => i.name)).toEqual(["Layout 1", "Layout 2"]);
    expect(withSaved(withSaved(empty, " work ", [tab("a")]), "", []).items.map((i) => i.name)).toEqual(["work", "Layout 2"]);
    expect(two.items[0].id).toMatch(/^arr-[0-9a-z]+-[0-9a-z]+$/);
    expect(two.items[0].id).not.toBe(two.items[1].id);

    const [first, second] = two.items;
    const starred = withDefaultToggled(two, second.id);
    expect(starred.defaultId).toBe(second.id);
    expect(withDefaultToggled(starred, second.id).defaultId).toBeNull();
    expect(withDefaultToggled(starred, "arr-none").defaultId).toBeNull();
    expect(withoutArrangement(starred, first.id).defaultId).toBe(second.id);
    expect(withoutArrangement(starred, second.id)).toEqual({ items: [first], defaultId: null });
  });

  it("merges imported ones by name: the first of a name is replaced in place, unrelated duplicates stay", () => {
    const store: ArrangementStore = {
      items: [item("s1", "dev"), item("s2", "ops"), item("s3", "dev"), item("s4", "misc"), item("s5", "misc")],
      defaultId: "s1",
    };
    const merged = withImported(store, [item("i1", "dev"), item("i2", "new")]);
    expect(merged.items.map((i) => i.id)).toEqual(["i1", "s2", "s4", "s5", "i2"]);
    expect(merged.defaultId).toBeNull(); // the marked one was replaced
  });

  it.each<[string, unknown, string[], string | null]>([
    ["not JSON", "{oops", [], null],
    ["items that are no list", { items: { a: 1 }, defaultId: "a" }, [], null],
    [
      "items without tabs, with a root that is no layout node, or without an id",
      {
        items: [
          { id: "a", name: "no tabs" },
          { id: "b", name: "bad roots", tabs: [{ root: { type: "leaf" } }, { root: "x" }] },
          { id: "d", name: "one good root", tabs: [{ root: 5 }, tab("d")] },
          { name: "no id", tabs: [tab("x")] },
          "not an item",
          { id: "c", name: 5, tabs: [tab("c")] },
        ],
        defaultId: "a",
      },
      ["d:1", "c:1"],
      null,
    ],
    ["a mark naming nothing", { items: [item("a", "one")], defaultId: "gone" }, ["a:1"], null],
    ["a mark that is no text", { items: [item("a", "one")], defaultId: 3 }, ["a:1"], null],
    ["a sound store", { items: [item("a", "one")], defaultId: "a" }, ["a:1"], "a"],
  ])("reads %s as the sound items only", (_name, stored, expected, defaultId) => {
    localStorage.setItem(ARRANGEMENTS_KEY, typeof stored === "string" ? stored : JSON.stringify(stored));
    const read = readArrangements();
    expect(read.items.map((i) => `${i.id}:${i.tabs.length}`)).toEqual(expected);
    expect(read.defaultId).toBe(defaultId);
  });

  it("gives the marked arrangement's tabs for launch, and none without a usable mark", () => {
    const marked = { items: [item("a", "one"), { id: "b", name: "two", tabs: [tab("x"), { ...tab("y"), root: split("row", 2, leaf(0), leaf(1)) }] }], defaultId: "b" };
    writeArrangements(marked);
    expect(readDefaultArrangementTabs().map((t) => t.title)).toEqual(["x", "y"]);
    writeArrangements({ ...marked, defaultId: null });
    expect(readDefaultArrangementTabs()).toEqual([]);
  });
});
