import { describe, expect, it } from "vitest";
import { displayOrder, NO_TOASTS, readNotice, receive, type ToastList } from "./toastList";

const push = (paneId: number, extra: Record<string, unknown> = {}) => ({
  source: "main",
  paneId,
  kind: "ask",
  title: `pane ${paneId}`,
  placement: "bottom-right",
  ...extra,
});

const feed = (payloads: unknown[]): ToastList => payloads.reduce<ToastList>(receive, NO_TOASTS);
const cards = (list: ToastList) => list.notices.map((n) => `${n.key}#${n.seq}`);

describe("the toast list", () => {
  it.each<[string, unknown[], string[], number]>([
    ["five panes leave the newest four", [1, 2, 3, 4, 5].map((p) => push(p)), ["main:2#2", "main:3#3", "main:4#4", "main:5#5"], 5],
    ["a pane's newer notice replaces its card and moves last", [push(1), push(2), push(1)], ["main:2#2", "main:1#3"], 3],
    ["the same pane of two windows keeps two cards", [push(1), push(1, { source: "w2" })], ["main:1#1", "w2:1#2"], 2],
    ["a notice given twice (event and queue) leaves one card", [push(1), push(1)], ["main:1#2"], 2],
    [
      "invalid payloads are dropped but counted",
      [
        null,
        "text",
        [push(1)],
        push(1, { source: "" }),
        push(1, { source: 7 }),
        push(1, { source: undefined }),
        push(1, { paneId: "1" }),
        push(1, { paneId: Number.NaN }),
        push(1, { paneId: Infinity }),
        push(1, { placement: "system" }),
        push(1, { placement: undefined }),
        push(2),
      ],
      ["main:2#12"],
      12,
    ],
  ])("%s", (_, payloads, expected, seq) => {
    const list = feed(payloads);
    expect(cards(list)).toEqual(expected);
    expect(list.seq).toBe(seq);
  });

  it("fills missing texts, reads the kind and keeps only a named sound", () => {
    expect(readNotice({ source: "w2", paneId: 3, placement: "top-left", title: 5, sound: "" }, 9)).toEqual({
      key: "w2:3", source: "w2", paneId: 3, kind: "ask", title: "", subtitle: "", body: "", icon: "",
      sound: null, placement: "top-left", seq: 9,
    });
    const done = readNotice(push(1, { kind: "done", subtitle: "s", body: "b", icon: "lucide:bot", sound: "Glass" }), 1);
    expect(done).toMatchObject({ kind: "done", subtitle: "s", body: "b", icon: "lucide:bot", sound: "Glass" });
    expect(readNotice(push(1, { kind: "other" }), 1)?.kind).toBe("ask");
  });

  it.each<[string, string, string[]]>([
    ["at a bottom corner the newest card is at the bottom", "bottom-left", ["main:1", "main:2", "main:3"]],
    ["at a top corner the newest card is at the top", "top-right", ["main:3", "main:2", "main:1"]],
  ])("%s", (_, corner, keys) => {
    const list = feed([push(1, { placement: "top-left" }), push(2), push(3, { placement: corner })]);
    const order = displayOrder(list.notices);
    expect(order.corner).toBe(corner);
    expect(order.cards.map((n) => n.key)).toEqual(keys);
  });

  it("sits at the bottom right while empty", () => {
    expect(displayOrder([]).corner).toBe("bottom-right");
  });
});
