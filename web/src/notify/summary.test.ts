import { describe, expect, it } from "vitest";
import { cleanLine, summaryOf } from "./summary";

const long = "x".repeat(200);

describe("summary of a pane's screen", () => {
  it.each([
    ["a specific question stands alone", ["Installing", "Delete 3 files?"], "ask", null, "Delete 3 files?"],
    ["a generic question takes the line above", ["Install the packages", "Do you want to proceed?"], "ask", null, "Install the packages：Do you want to proceed?"],
    [
      "blank and hint lines between are passed over",
      ["Install the packages", "", "  esc to cancel", "Do you want to proceed?"],
      "ask",
      null,
      "Install the packages：Do you want to proceed?",
    ],
    [
      "numbered options and framing are not the question",
      ["╭────╮", "│ Edit main.ts? │", "│ ❯ 1. Yes │", "│   2. No? │", "╰────╯"],
      "ask",
      null,
      "Edit main.ts?",
    ],
    ["a generic question alone", ["", "続行しますか？"], "ask", null, "続行しますか？"],
    ["no question: the body", ["building", "ok"], "ask", "needs your input", "needs your input"],
    ["done ignores questions and takes the last two lines", ["first", "Proceed?", "⏺ Tests pass", "● 12 files"], "done", null, "Tests pass 12 files"],
    ["done stops at a blank line", ["old", "", "new"], "done", null, "new"],
    ["hints at the bottom are skipped", ["Wrote it", "? for shortcuts", ""], "done", null, "Wrote it"],
    ["nothing usable", ["", "───", "  "], "done", null, null],
    ["long lines are cut", [long], "done", null, `${"x".repeat(180)}…`],
  ])("%s", (_, lines, kind, body, summary) => {
    expect(summaryOf(lines as string[], kind as "ask" | "done", body as string | null)).toBe(summary);
  });

  it("only the last 40 lines are searched for a question", () => {
    const lines = ["Old question?", ...Array.from({ length: 40 }, (_, i) => `line ${i}`)];
    expect(summaryOf(lines, "ask", null)).toBe("line 38 line 39");
  });

  it("cleans box characters and leading markers", () => {
    expect(cleanLine("│ ⏺ * Done │")).toBe("Done");
  });
});
