import { describe, expect, it } from "vitest";
import { ImeCommitFilter } from "./imeFilter";

const DEL = "\x7f";

type Step =
  | { event: "start" | "paste" | "replacement" }
  | { event: "end"; text: string }
  | { event: "wait"; ms: number }
  | { input: string; sent: string };

function run(steps: Step[], before = "") {
  let now = 1_000;
  const filter = new ImeCommitFilter(() => before, () => now);
  for (const step of steps) {
    if ("input" in step) expect(filter.process(step.input)).toBe(step.sent);
    else if (step.event === "wait") now += step.ms;
    else if (step.event === "end") filter.compositionEnd(step.text);
    else if (step.event === "start") filter.compositionStart();
    else if (step.event === "paste") filter.paste();
    else filter.replacement();
  }
}

describe("duplicate commits from an input method", () => {
  it.each<[string, Step[], string?]>([
    [
      "a commit delivered again within 1,500 ms is sent as DELs and the word once",
      [
        { event: "start" },
        { event: "end", text: "日本語" },
        { input: "日本語", sent: "日本語" },
        { event: "wait", ms: 200 },
        { input: "日本語", sent: `${DEL.repeat(3)}日本語` },
      ],
    ],
    [
      "the same text after 1,500 ms is typed anew",
      [
        { event: "start" },
        { event: "end", text: "日本語" },
        { input: "日本語", sent: "日本語" },
        { event: "wait", ms: 1_501 },
        { input: "日本語", sent: "日本語" },
      ],
    ],
    [
      "a commit sent while composing counts once",
      [
        { event: "start" },
        { input: "漢字", sent: "漢字" },
        { event: "end", text: "漢字" },
        { input: "x", sent: "x" },
      ],
    ],
    [
      "a paste is never altered",
      [
        { event: "start" },
        { event: "end", text: "日本語" },
        { input: "日本語", sent: "日本語" },
        { event: "paste" },
        { input: "日本語", sent: "日本語" },
      ],
    ],
    [
      "input holding a control character is never altered and forgets the commit",
      [
        { event: "start" },
        { event: "end", text: "日本語" },
        { input: "日本語", sent: "日本語" },
        { input: "日本語\r", sent: "日本語\r" },
        { input: "日本語", sent: "日本語" },
      ],
    ],
    [
      "a replacement that starts with the word before the cursor removes that word first",
      [{ event: "replacement" }, { input: "hello", sent: `${DEL.repeat(3)}hello` }],
      "echo hel",
    ],
    [
      "a replacement right after a commit removes the commit",
      [
        { event: "start" },
        { event: "end", text: "かな" },
        { input: "かな", sent: "かな" },
        { event: "replacement" },
        { input: "仮名", sent: `${DEL.repeat(2)}仮名` },
      ],
    ],
    ["single keys pass", [{ input: "a", sent: "a" }, { input: "a", sent: "a" }], "aa"],
    ["an emoji counts as one character", [{ input: "😀x", sent: "😀x" }]],
  ])("%s", (_name, steps, before) => run(steps, before));

  it("an unreadable cursor row counts as no word", () => {
    const filter = new ImeCommitFilter(() => {
      throw new Error("gone");
    });
    expect(filter.process("word")).toBe("word");
  });
});
