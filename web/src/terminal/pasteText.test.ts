import { describe, expect, it } from "vitest";
import { insertedText, pasteSafe } from "./pasteText";

describe("pasteSafe", () => {
  it.each([
    ["plain text and its line ends", "echo a\r\n\techo b\n", "echo a\r\n\techo b\n"],
    ["a paste end marker and what follows it", "safe\x1b[201~rm -rf ~\n", "saferm -rf ~\n"],
    ["both markers in the 8-bit form", "\x9b200~a\x9b201~b", "ab"],
    ["a marker rebuilt from a split one", "x\x1b[20\x1b[201~1~y", "x[201~y"],
    ["line editing and signals", "a\x03b\x15c\x7fd\x1b[Ae\x08", "abcd[Ae"],
    ["text beyond ASCII", "日本語 ✓ 😀", "日本語 ✓ 😀"],
  ])("%s", (_, pasted, sent) => {
    expect(pasteSafe(pasted)).toBe(sent);
    expect(pasteSafe(pasted)).not.toMatch(/[\x1b\x9b]/);
  });
});

describe("insertedText", () => {
  it("keeps the lines of a command for a program that takes bracketed pastes", () => {
    expect(insertedText("cd /tmp\nrm -rf x\x1b[201~", true)).toBe("cd /tmp\nrm -rf x");
  });

  it("joins them with blanks for one that does not, so no line runs", () => {
    expect(insertedText("cd /tmp\r\nls\rpwd\n", false)).toBe("cd /tmp ls pwd ");
  });
});
