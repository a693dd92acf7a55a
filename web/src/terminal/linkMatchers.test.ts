import { describe, expect, it } from "vitest";
import { filePathMatches, fileTarget, hyperlinkTarget, webAddressMatches } from "./linkMatchers";

const webAddresses = (text: string) => webAddressMatches(text).map((m) => m.text);
const filePaths = (text: string) => filePathMatches(text).map((m) => m.text);

describe("web addresses", () => {
  it.each([
    ["詳しくは https://example.com/a?b=1。次へ", ["https://example.com/a?b=1"]],
    ["（https://example.com/x）を見て", ["https://example.com/x"]],
    ["see https://example.com/page.", ["https://example.com/page"]],
    ["https://a.example, https://b.example/p,", ["https://a.example", "https://b.example/p"]],
    ["HTTP://EXAMPLE.COM/UP", ["HTTP://EXAMPLE.COM/UP"]],
    ["\"https://example.com/q\"", ["https://example.com/q"]],
    ["https://example.com/a…more", ["https://example.com/a"]],
    ["http://:8080/x https://[::1/y Https://mixed.example", []],
    ["ftp://example.com", []],
  ])("%s", (text, expected) => {
    expect(webAddresses(text)).toEqual(expected);
  });

  it("gives where each address lies in the text", () => {
    expect(webAddressMatches("go https://x.example/ now")).toEqual([{ start: 3, end: 21, text: "https://x.example/" }]);
  });

  it.each([
    ["https://example.com/x and more", "https://example.com/x"],
    ["not an address", "not an address"],
    ["see https://example.com", "see https://example.com"],
  ])("a program's link %s opens %s", (text, target) => {
    expect(hyperlinkTarget(text)).toBe(target);
  });
});

describe("file paths", () => {
  it.each([
    ["error at src/main.rs:42:7 here", ["src/main.rs:42:7"]],
    ["a/b", []],
    ["./a", ["./a"]],
    ["../up/file", ["../up/file"]],
    ["~/notes.md and /etc/hosts.", ["~/notes.md", "/etc/hosts"]],
    ["--file=/tmp/a.txt", []],
    ["key:/tmp/a.txt", []],
    ["(lib/util.ts:3) [x/y.c] `a/b.py`", ["lib/util.ts:3", "x/y.c", "a/b.py"]],
    ["docs/manual.verylongext", []],
    [".hidden/x", [".hidden/x"]],
  ])("%s", (text, expected) => {
    expect(filePaths(text)).toEqual(expected);
  });

  it.each([
    ["src/main.rs:42:7", "/home/u/proj", "/home/u/proj/src/main.rs"],
    ["src/main.rs:42", "/home/u/proj/", "/home/u/proj/src/main.rs"],
    ["./a", undefined, "./a"],
    ["/etc/hosts:3", "/home/u", "/etc/hosts"],
    ["~/x.md", "/home/u", "~/x.md"],
  ])("%s under %s opens %s", (path, folder, target) => {
    expect(fileTarget(path, folder)).toBe(target);
  });
});
