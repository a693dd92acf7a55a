import { describe, expect, it } from "vitest";
import { classify, isRecap, parseNotifyPayload } from "./signal";

describe("OSC 777 payloads", () => {
  it.each([
    // No done word is in "all tests passed": the text is classified "ask".
    ["notify;Build;all tests passed", { title: "Build", body: "all tests passed", kind: "ask" }],
    // A last part "done" is the kind, not the body.
    ["notify;Build;done", { title: "Build", body: "", kind: "done" }],
    ["notify;Build;Deploy finished", { title: "Build", body: "Deploy finished", kind: "done" }],
    ["notify;;Proceed?;ask", { title: null, body: "Proceed?", kind: "ask" }],
    ["notify;Deploy", { title: "Deploy", body: "", kind: "ask" }],
    ["notify;Job;a;b;DONE", { title: "Job", body: "a;b", kind: "done" }],
    ["notify;Job;finished;ask", { title: "Job", body: "finished", kind: "ask" }],
    ["notify;Agent;承認してください", { title: "Agent", body: "承認してください", kind: "ask" }],
    ["notify;Agent;完了しました", { title: "Agent", body: "完了しました", kind: "done" }],
    ["notify;Complete;needs your approval", { title: "Complete", body: "needs your approval", kind: "ask" }],
    ["notify", null],
    ["alert;x", null],
    ["", null],
  ])("%s", (payload, signal) => {
    expect(parseNotifyPayload(payload)).toEqual(signal);
  });

  it("classifies ask words before done words, and nothing as ask", () => {
    expect(classify("Done? Please CONFIRM")).toBe("ask");
    expect(classify("All Set")).toBe("done");
    expect(classify("")).toBe("ask");
  });
});

describe("recap lines", () => {
  it.each([
    ["⏺ Recap: fixed the parser", true],
    ["  * recap : two files", true],
    ["\u3000リキャップ: 完了", true],
    ["Recapped everything", false],
    ["⏺ ", false],
    ["", false],
    [null, false],
  ])("%j → %s", (text, recap) => {
    expect(isRecap(text)).toBe(recap);
  });
});
