import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FOLDER_CHECK_DELAY_MS, useFolderCheck, type FolderCheck } from "./folderCheck";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A dir_check whose answers the test hands out one by one. */
function controlledCheck() {
  const asked: { path: string; answer(result: FolderCheck): void; fail(): void }[] = [];
  const check = (path: string) =>
    new Promise<FolderCheck | undefined>((resolve, reject) => asked.push({ path, answer: resolve, fail: () => reject(new Error("no core")) }));
  return { asked, check };
}

let root: Root;
let result: FolderCheck | undefined;
let check: (path: string) => Promise<FolderCheck | undefined>;

function Probe({ text }: { text: string }) {
  result = useFolderCheck(text, check);
  return null;
}
const show = (text: string) => act(() => root.render(<Probe text={text} />));
const settle = () => act(async () => {});

beforeEach(() => {
  vi.useFakeTimers();
  root = createRoot(document.createElement("div"));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

describe("the folder check", () => {
  it("answers blank text at once, without asking", () => {
    const fake = controlledCheck();
    check = fake.check;
    show("   ");
    expect(result).toBe("empty");
    act(() => vi.advanceTimersByTime(FOLDER_CHECK_DELAY_MS * 2));
    expect(fake.asked).toHaveLength(0);
  });

  it("asks only 350 ms after the last change, and shows the answer for that text", async () => {
    const fake = controlledCheck();
    check = fake.check;
    show("/tm");
    act(() => vi.advanceTimersByTime(FOLDER_CHECK_DELAY_MS - 1));
    show("/tmp/file");
    act(() => vi.advanceTimersByTime(FOLDER_CHECK_DELAY_MS - 1));
    expect(fake.asked).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1));
    expect(fake.asked.map((a) => a.path)).toEqual(["/tmp/file"]);
    expect(result).toBeUndefined();
    fake.asked[0].answer("notDirectory");
    await settle();
    expect(result).toBe("notDirectory");
  });

  it("drops an answer that arrives after the text changed, and clears the shown one", async () => {
    const fake = controlledCheck();
    check = fake.check;
    show("~/gone");
    act(() => vi.advanceTimersByTime(FOLDER_CHECK_DELAY_MS));
    show("~/gone/deeper");
    fake.asked[0].answer("missing");
    await settle();
    expect(result).toBeUndefined();
    act(() => vi.advanceTimersByTime(FOLDER_CHECK_DELAY_MS));
    fake.asked[1].answer("ok");
    await settle();
    expect(result).toBe("ok");
    show("~/gone/deeper/still");
    expect(result).toBeUndefined();
  });

  it("gives no result when the check fails", async () => {
    const fake = controlledCheck();
    check = fake.check;
    show("/x");
    act(() => vi.advanceTimersByTime(FOLDER_CHECK_DELAY_MS));
    fake.asked[0].fail();
    await settle();
    expect(result).toBeUndefined();
  });
});
