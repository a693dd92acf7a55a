import { beforeEach, describe, expect, it } from "vitest";
import { applyImport, buildExportDocument, exportFileName, mergeStoredValues, readImportDocument } from "./settingsTransfer";

beforeEach(() => localStorage.clear());

const doc = (data: unknown) => JSON.stringify({ app: "ormavel", kind: "settings-export", version: 1, data });

/** Imports a document that must be readable. */
function importDocument(text: string, mode: "replace" | "merge" = "replace") {
  const document = readImportDocument(text);
  if (!document.ok) throw new Error(document.error);
  applyImport(document.entries, mode);
}

describe("settings export", () => {
  it("carries every own key's stored text unparsed, in a fixed member order", () => {
    localStorage.setItem("ormavel.language.v1", "en");
    localStorage.setItem("ormavel.profiles.v1", '{"profiles":[]}');
    localStorage.setItem("other.key", "x");
    const text = buildExportDocument();
    expect(Object.keys(JSON.parse(text))).toEqual(["app", "kind", "version", "data"]);
    expect(JSON.parse(text).data).toEqual({ "ormavel.language.v1": "en", "ormavel.profiles.v1": '{"profiles":[]}' });
    expect(text).toContain('\n  "app": "ormavel"');
  });

  it("names the file by the local date", () => {
    expect(exportFileName(new Date(2024, 0, 5, 23, 59))).toBe("ormavel-settings-20240105.json");
  });
});

describe("settings import", () => {
  it.each([
    ["not json", "{", "not-json"],
    ["an array", "[1,2]", "not-ormavel"],
    ["no data", '{"app":"ormavel"}', "not-ormavel"],
    ["data that is a list", '{"data":[]}', "not-ormavel"],
  ])("refuses %s", (_, text, error) => {
    expect(readImportDocument(text)).toEqual({ ok: false, error });
  });

  it("replaces every own key with the imported texts, skipping foreign keys and non-text values", () => {
    localStorage.setItem("ormavel.notify.v1", "{}");
    localStorage.setItem("other.key", "kept");
    importDocument(doc({ "ormavel.language.v1": "en", "evil.key": "x", "ormavel.session.v1": { a: 1 } }));
    expect({ ...localStorage }).toEqual({ "ormavel.language.v1": "en", "other.key": "kept" });
  });

  it("merges into present values and stores new keys as they are", () => {
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ fontSize: 15 }));
    importDocument(doc({ "ormavel.app-prefs.v1": JSON.stringify({ fontSize: 20, logKeepDays: 7 }), "ormavel.language.v1": "fr" }), "merge");
    expect(JSON.parse(localStorage.getItem("ormavel.app-prefs.v1")!)).toEqual({ logKeepDays: 7, fontSize: 15 });
    expect(localStorage.getItem("ormavel.language.v1")).toBe("fr");
  });
});

describe("merging a present value with an imported one", () => {
  const profiles = (...list: unknown[]) => JSON.stringify({ profiles: list, activeId: "a" });
  const items = (...list: unknown[]) => JSON.stringify({ items: list });

  it("adds only profiles whose id and name are both new", () => {
    const merged = JSON.parse(
      mergeStoredValues(
        profiles({ id: "a", name: "Work" }),
        profiles({ id: "b", name: "Work" }, { id: "a", name: "Other" }, { id: "c", name: "New" }, "junk"),
      ),
    );
    expect(merged).toEqual({ profiles: [{ id: "a", name: "Work" }, { id: "c", name: "New" }], activeId: "a" });
  });

  it("adds only items that differ by more than id and createdAt and whose id is new", () => {
    const present = items({ id: "arr-1", createdAt: 1, name: "dev", root: 1 }, "plain");
    const imported = items(
      { id: "arr-9", createdAt: 9, name: "dev", root: 1 },
      { id: "arr-1", name: "other" },
      { id: "arr-2", name: "fresh" },
      "plain",
      "new text",
    );
    expect(JSON.parse(mergeStoredValues(present, imported)).items).toEqual([
      { id: "arr-1", createdAt: 1, name: "dev", root: 1 },
      "plain",
      { id: "arr-2", name: "fresh" },
      "new text",
    ]);
  });

  it("keeps the present text when either side is not a JSON object", () => {
    expect(mergeStoredValues("[1]", "{}")).toBe("[1]");
    expect(mergeStoredValues("en", '{"a":1}')).toBe("en");
    expect(mergeStoredValues('{"a":1}', "[2]")).toBe('{"a":1}');
  });
});
