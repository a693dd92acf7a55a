import { describe, expect, it } from "vitest";
import { EarlierScreenWrites } from "./earlierScreen";

describe("earlier screen writes", () => {
  it("count input as the emulator's answer only while an earlier screen parses and no page event is under way", () => {
    const parsed: (() => void)[] = [];
    const writes = new EarlierScreenWrites((_, done) => done && parsed.push(done));
    const duringKey = () => {
      let seen: boolean | undefined;
      const field = document.createElement("textarea");
      field.addEventListener("keydown", () => (seen = writes.answering()));
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
      return seen;
    };

    expect(writes.answering()).toBe(false);
    let done = 0;
    writes.write("one", () => done++);
    writes.write("two");
    expect([writes.answering(), duringKey()]).toEqual([true, false]);
    parsed.shift()!();
    expect([writes.answering(), done]).toEqual([true, 1]);
    parsed.shift()!();
    expect(writes.answering()).toBe(false);
  });
});
