import { describe, expect, it } from "vitest";
import { base64ToBytes } from "../terminal/ptyCommands";
import { fittedSerialize, SNAPSHOT_CAP, snapshotData } from "./fittedSerialize";

const utf8Length = (text: string) => new TextEncoder().encode(text).length;
const sized = (bytes: number, fill = "a") => fill.repeat(bytes);

/** A serializer answering per scrollback step from a table; "throw" throws; the calls are kept. */
function serializer(answers: Record<number, string | "throw">) {
  const asked: number[] = [];
  const serialize = (scrollback: number) => {
    asked.push(scrollback);
    const answer = answers[scrollback];
    if (answer === "throw") throw new Error("serialize failed");
    return answer;
  };
  return { serialize, asked };
}

describe("fitted serialization", () => {
  const big = sized(250_000);
  const fits = sized(150_000, "b");
  it.each<[string, Record<number, string | "throw">, string, number[]]>([
    ["the first step that fits", { 300: big, 150: fits }, fits, [300, 150]],
    ["the full scrollback when it fits", { 300: "screen" }, "screen", [300]],
    ["the last text when a later step throws", { 300: big, 150: "throw" }, big, [300, 150]],
    ["nothing when the first step throws", { 300: "throw" }, "", [300]],
    ["exactly the cap", { 300: sized(SNAPSHOT_CAP) }, sized(SNAPSHOT_CAP), [300]],
  ])("%s", (_name, answers, expected, steps) => {
    const { serialize, asked } = serializer(answers);
    expect(fittedSerialize(serialize)).toBe(expected);
    expect(asked).toEqual(steps);
  });

  it("keeps the tail of the bare screen from a character boundary when every step is too large", () => {
    // 3-byte characters put the cut inside one: 204,801 bytes of them leave a partial one in front.
    const head = "x".repeat(10);
    const tail = "あ".repeat(68_267); // 204,801 bytes
    const { serialize, asked } = serializer({ 300: sized(400_000), 150: sized(300_000), 60: sized(260_000), 20: sized(250_000), 0: head + tail });
    const text = fittedSerialize(serialize);
    expect(asked).toEqual([300, 150, 60, 20, 0]);
    expect(text).toBe("あ".repeat(68_266));
    expect(utf8Length(text)).toBeLessThanOrEqual(SNAPSHOT_CAP);
  });
});

describe("snapshot data", () => {
  it.each([
    ["", ""],
    ["$ ls\r\n", "JCBscw0K"],
  ])("%j is sent as %j", (text, data) => expect(snapshotData(text)).toBe(data));

  it("carries text beyond ASCII as its UTF-8 bytes", () => {
    const text = "日本語 ✓ 🙂";
    expect(new TextDecoder().decode(base64ToBytes(snapshotData(text)))).toBe(text);
  });
});
