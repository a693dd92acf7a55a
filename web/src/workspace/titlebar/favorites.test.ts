import { act } from "react";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { beforeEach, describe, expect, it } from "vitest";
import { FAVORITES_KEY, favoriteName, readFavorites, useFavorites, withFavorite, type Favorites } from "./favorites";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const store = (value: unknown) => localStorage.setItem(FAVORITES_KEY, typeof value === "string" ? value : JSON.stringify(value));
const stored = () => JSON.parse(localStorage.getItem(FAVORITES_KEY)!) as { items: { id: string; label: string; path: string }[] };

beforeEach(() => localStorage.clear());

describe("reading the favourites", () => {
  it.each([
    ["nothing stored", null, []],
    ["not JSON", "{items:", []],
    ["items not a list", { items: { id: "a", path: "/x" } }, []],
    ["a list at the top", [{ id: "a", path: "/x" }], []],
  ])("%s gives an empty list", (_, value, expected) => {
    if (value !== null) store(value);
    expect(readFavorites()).toEqual(expected);
  });

  it("keeps only items with a text id and a non-blank text path; a label that is not text becomes empty", () => {
    store({
      items: [
        { id: "ok", label: "Work", path: "~/work" },
        { id: "no-label", path: "/srv" },
        { id: "bad-label", label: 7, path: "/opt" },
        { id: 3, label: "numeric id", path: "/x" },
        { id: "blank", label: "b", path: "   " },
        { id: "no-path", label: "p" },
        { id: "path-number", path: 12 },
        "a string",
        null,
      ],
    });
    expect(readFavorites()).toEqual([
      { id: "ok", label: "Work", path: "~/work" },
      { id: "no-label", label: "", path: "/srv" },
      { id: "bad-label", label: "", path: "/opt" },
    ]);
  });
});

describe("adding a favourite", () => {
  const one = [{ id: "a", label: "", path: "~/src/app" }];

  it.each([
    ["a blank path", "  "],
    ["the same path after trimming", "  ~/src/app "],
  ])("adds nothing for %s", (_, path) => {
    expect(withFavorite(one, "x", path)).toBe(one);
  });

  it("appends the trimmed label and path with an id of the documented form", () => {
    const next = withFavorite(one, "  Docs ", " /home/u/docs  ");
    expect(next).toHaveLength(2);
    expect(next[1]).toMatchObject({ label: "Docs", path: "/home/u/docs" });
    expect(next[1].id).toMatch(/^fav-[0-9a-z]+-[0-9a-z]+$/);
    expect(withFavorite(next, "", "/other")[2].id).not.toBe(next[1].id);
  });

  it.each([
    ["a label", { id: "1", label: " Mine ", path: "/a/b" }, "Mine"],
    ["the last folder", { id: "1", label: " ", path: "/a/b/" }, "b"],
    ["the root", { id: "1", label: "", path: "///" }, "/"],
    ["home", { id: "1", label: "", path: "~" }, "~"],
  ])("is shown by %s", (_, item, name) => {
    expect(favoriteName(item)).toBe(name);
  });
});

describe("the favourites of a window", () => {
  let favorites: Favorites;
  function Probe() {
    favorites = useFavorites();
    return null;
  }
  const render = () => {
    const root = createRoot(document.createElement("div"));
    act(() => root.render(createElement(Probe)));
  };

  it("empties the form whether or not the path was added, and writes each change", () => {
    store({ items: [{ id: "a", label: "", path: "/srv" }] });
    render();
    act(() => {
      favorites.setFavLabel("Name");
      favorites.setFavPath(" /srv ");
    });
    act(() => favorites.addFavorite(favorites.favLabel, favorites.favPath));
    expect([favorites.favLabel, favorites.favPath]).toEqual(["", ""]);
    expect(favorites.favorites).toHaveLength(1);

    act(() => favorites.addFavorite("Opt", "/opt"));
    expect(stored().items.map((i) => i.path)).toEqual(["/srv", "/opt"]);
    act(() => favorites.removeFavorite("a"));
    expect(stored().items.map((i) => i.path)).toEqual(["/opt"]);
    expect(favorites.favorites.map((i) => i.path)).toEqual(["/opt"]);
  });

  it("saves a folder against what storage holds now, and tells whether it was added", () => {
    render();
    // Another window added one since this window read the store.
    store({ items: [{ id: "other", label: "", path: "/elsewhere" }] });
    let added: boolean[] = [];
    act(() => void (added = [favorites.saveFavoritePath("/home/u/src"), favorites.saveFavoritePath(" /home/u/src ")]));
    expect(added).toEqual([true, false]);
    expect(stored().items.map((i) => i.path)).toEqual(["/elsewhere", "/home/u/src"]);
    expect(favorites.favorites.map((i) => i.path)).toEqual(["/elsewhere", "/home/u/src"]);
  });
});
