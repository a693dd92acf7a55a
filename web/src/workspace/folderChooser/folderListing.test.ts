import { describe, expect, it } from "vitest";
import { breadcrumbsOf, childPath, readListing, shownFolders } from "./folderListing";

describe("folder listings as the chooser reads them", () => {
  it("keeps well-formed rows and falls back field by field", () => {
    const reply = {
      path: "/home/u",
      parent: "/home",
      entries: [{ name: "a", is_dir: true }, { name: "b.txt", is_dir: false }, { name: 3, is_dir: true }, null, { name: "c" }],
    };
    expect(readListing(reply)).toEqual({
      path: "/home/u",
      parent: "/home",
      entries: [
        { name: "a", isDir: true },
        { name: "b.txt", isDir: false },
      ],
    });
    expect(readListing(null)).toEqual({ path: "/", parent: null, entries: [] });
    expect(readListing({ path: 1, parent: 2, entries: "x" })).toEqual({ path: "/", parent: null, entries: [] });
  });

  it.each([
    ["/", [["/", "/"]]],
    ["/Users/me", [["/", "/"], ["Users", "/Users"], ["me", "/Users/me"]]],
    ["/a//b/", [["/", "/"], ["a", "/a"], ["b", "/a/b"]]],
  ])("%j has the crumbs %j", (path, crumbs) => {
    expect(breadcrumbsOf(path).map((crumb) => [crumb.name, crumb.path])).toEqual(crumbs);
  });

  it("filters folders by the trimmed text in any case and joins children to the listing's path", () => {
    const listing = readListing({
      path: "/",
      parent: null,
      entries: [
        { name: "Documents", is_dir: true },
        { name: "music", is_dir: true },
        { name: "docs.txt", is_dir: false },
        { name: "my DOC", is_dir: true },
      ],
    });
    expect(shownFolders(listing, " doc ").map((entry) => entry.name)).toEqual(["Documents", "my DOC"]);
    expect(shownFolders(listing, "").map((entry) => entry.name)).toEqual(["Documents", "music", "my DOC"]);
    expect(shownFolders(null, "")).toEqual([]);
    expect(childPath(listing, "music")).toBe("//music");
  });
});
