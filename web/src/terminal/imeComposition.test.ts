import { describe, expect, it } from "vitest";
import { imeDebugEnabled, installImeDebugLog, sentChunkSummary, IME_DEBUG_KEY } from "./imeComposition";

describe("the input-method debug log", () => {
  it("is on only for the text 1, and off when the storage cannot be read", () => {
    const storage = (value: string | null) => () => ({ getItem: () => value }) as unknown as Storage;
    expect([imeDebugEnabled(storage("1")), imeDebugEnabled(storage("true")), imeDebugEnabled(storage(null))]).toEqual([true, false, false]);
    expect(
      imeDebugEnabled(() => {
        throw new Error("denied");
      }),
    ).toBe(false);
    expect(IME_DEBUG_KEY).toBe("ormavel.ime-debug");
  });

  it.each([
    ["hunter2", "length=7 kind=text"],
    ["\r", "length=1 kind=control"],
    ["秘密😀", "length=3 kind=text"],
  ])("tells %j as its length and kind only", (chunk, summary) => {
    expect(sentChunkSummary(chunk)).toBe(summary);
  });

  it("logs composition events with the time, and what reached the terminal without its text", () => {
    const field = document.createElement("textarea");
    let emit: (chunk: string) => void = () => {};
    const term = { textarea: field, onData: (listener: (chunk: string) => void) => ((emit = listener), { dispose: () => (emit = () => {}) }) };
    const lines: string[] = [];
    const remove = installImeDebugLog(term as never, (line) => lines.push(line), () => new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 6)));
    field.dispatchEvent(new CompositionEvent("compositionupdate", { data: "にほ" }));
    emit("secret-password");
    remove();
    field.dispatchEvent(new CompositionEvent("compositionupdate", { data: "after" }));
    emit("after removal");
    expect(lines).toEqual([
      '2026-01-02T03:04:05.006Z 途中 data="にほ" 入力欄=""',
      "2026-01-02T03:04:05.006Z 端末へ送られた=length=15 kind=text",
    ]);
  });
});
