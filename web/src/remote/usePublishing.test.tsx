import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { themeOf } from "../settings/themes";
import { fakeBridge } from "./testing/fakeBridge";
import { snapshotData } from "./fittedSerialize";
import { usePublishing, type PublishingInputs, type SizeLender } from "./usePublishing";

vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  ...(await import("./testing/fakeBridge")).fakeBridgeModule,
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const LOOK = { theme: { ...themeOf("nord"), background: "#101010" }, bg: "", opacity: 1, dim: 0.35 };
const PROFILES = [
  { id: "p1", name: "Default", icon: " 🐚 " },
  { id: "p2", name: "Picture", icon: "x".repeat(200_000) },
];

let root: Root;
let actions: unknown[][];
let lent: Map<number, unknown>;
let controllers: Map<number, SizeLender>;

function lender(paneId: number, serialize: (scrollback: number) => string): SizeLender {
  return { serialize, setSizeOverride: (size) => void lent.set(paneId, size) };
}

function inputs(over: Partial<PublishingInputs> = {}): PublishingInputs {
  return {
    entries: [
      { paneId: 1, ptyId: 11, paneTitle: "", tabLabel: "zsh", tabIndex: 0, running: false },
      { paneId: 2, ptyId: 12, paneTitle: "vim", tabLabel: "vim", tabIndex: 1, running: true },
      { paneId: 3, ptyId: null, paneTitle: "", tabLabel: "new", tabIndex: 1, running: false },
    ],
    focusedPaneId: 2,
    iconOf: (paneId) => (paneId === 2 ? "x".repeat(200_000) : " 🐚 "),
    profileIdOf: (paneId) => `p${paneId}`,
    profiles: PROFILES,
    controllerOf: (paneId) => controllers.get(paneId),
    lookOf: async () => LOOK,
    addTab: (profileId) => void actions.push(["addTab", profileId]),
    setPaneProfile: (paneId, profileId) => void actions.push(["setPaneProfile", paneId, profileId]),
    isMainWindow: true,
    ...over,
  };
}

function Host({ given }: { given: PublishingInputs }) {
  usePublishing(given);
  return null;
}

const render = (given: PublishingInputs) => act(async () => root.render(<Host given={given} />));
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(() => {
  fakeBridge.reset();
  actions = [];
  lent = new Map();
  controllers = new Map();
  root = createRoot(document.createElement("div"));
});

afterEach(() => act(() => root.unmount()));

describe("pane and profile publishing", () => {
  it("sends every pane with a session and the profile list once, then only what changed", async () => {
    await render(inputs());
    expect(fakeBridge.callsOf("remote_set_pane")).toEqual([
      { id: 11, title: "zsh", running: false, focused: false, tab: "zsh", tabIndex: 0, icon: "🐚", profileId: "p1" },
      // An embedded picture as icon is too large for a phone.
      { id: 12, title: "vim", running: true, focused: true, tab: "vim", tabIndex: 1, icon: "", profileId: "p2" },
    ]);
    expect(fakeBridge.callsOf("remote_set_profiles")).toEqual([
      { profiles: [{ id: "p1", name: "Default", icon: "🐚" }, { id: "p2", name: "Picture", icon: "" }] },
    ]);

    fakeBridge.calls.length = 0;
    await render(inputs()); // a re-render with the same facts
    expect(fakeBridge.calls).toEqual([]);

    const [first, second, third] = inputs().entries;
    await render(inputs({ entries: [{ ...first, paneTitle: "htop" }, second, third] }));
    expect(fakeBridge.calls).toEqual([["remote_set_pane", expect.objectContaining({ id: 11, title: "htop", tab: "zsh" })]]);

    // A pane that went away is forgotten: when it shows again it is sent again.
    await render(inputs({ entries: [{ ...first, paneTitle: "htop" }] }));
    await render(inputs({ entries: [{ ...first, paneTitle: "htop" }, second] }));
    expect(fakeBridge.callsOf("remote_set_pane").map((meta) => meta.id)).toEqual([11, 12]);
    expect(fakeBridge.callsOf("remote_set_profiles")).toHaveLength(0);
  });

  it("keeps an icon of exactly 120,000 characters", async () => {
    const icon = "y".repeat(120_000);
    await render(inputs({ iconOf: () => icon, profiles: [{ id: "p1", name: "A", icon }] }));
    expect(fakeBridge.callsOf("remote_set_pane")[0].icon).toBe(icon);
    expect(fakeBridge.callsOf("remote_set_profiles")[0]).toEqual({ profiles: [{ id: "p1", name: "A", icon }] });
  });
});

describe("snapshot requests", () => {
  it.each<[string, Partial<PublishingInputs>, (() => string) | null, number, unknown]>([
    ["a pane of this window: its screen and look", {}, () => "$ ls\r\n", 11, { data: snapshotData("$ ls\r\n"), look: LOOK }],
    ["a serializer that throws: empty at once", {}, () => { throw new Error("gone"); }, 11, { data: "", look: null }],
    ["a pane without a terminal yet: empty at once", {}, null, 11, { data: "", look: null }],
    ["a look that fails: the screen without it", { lookOf: () => Promise.reject(new Error("no")) }, () => "x", 11, { data: snapshotData("x"), look: null }],
    // Another window may hold it: an answer from here would win over its screen.
    ["a pane of another window: no answer", {}, () => "x", 99, null],
  ])("%s", async (_name, over, serialize, id, answer) => {
    if (serialize) controllers.set(1, lender(1, serialize));
    await render(inputs(over));
    act(() => fakeBridge.emit("remote://snapshot", { id, req: 7 }));
    await settle();
    expect(fakeBridge.callsOf("remote_snapshot")).toEqual(answer === null ? [] : [{ req: 7, ...(answer as object) }]);
  });
});

describe("a phone's requests", () => {
  it("lends a pane the phone's size and takes it back on (0, 0); other sessions are not here", async () => {
    controllers.set(1, lender(1, () => ""));
    await render(inputs());
    act(() => fakeBridge.emit("remote://resize", { id: 11, cols: 60, rows: 20 }));
    expect(lent.get(1)).toEqual({ cols: 60, rows: 20 });
    act(() => fakeBridge.emit("remote://resize", { id: 11, cols: 0, rows: 0 }));
    expect(lent.get(1)).toBeNull();
    act(() => fakeBridge.emit("remote://resize", { id: 99, cols: 60, rows: 20 }));
    act(() => fakeBridge.emit("remote://resize", { id: 11, cols: "60", rows: 20 }));
    expect(lent.get(1)).toBeNull();
  });

  it.each<[string, boolean, [string, unknown][], unknown[][]]>([
    [
      "the main window opens tabs and switches profiles",
      true,
      [
        ["remote://new-tab", null],
        ["remote://new-tab", "p2"],
        ["remote://set-profile", { id: 11, profile: "p2" }],
        ["remote://set-profile", { id: 11, profile: "" }],
        ["remote://set-profile", { id: 99, profile: "p2" }],
        ["remote://new-tab", 5],
      ],
      [["addTab", undefined], ["addTab", "p2"], ["setPaneProfile", 1, "p2"]],
    ],
    ["another window does neither", false, [["remote://new-tab", null], ["remote://set-profile", { id: 11, profile: "p2" }]], []],
  ])("%s", async (_name, isMainWindow, events, expected) => {
    await render(inputs({ isMainWindow }));
    for (const [event, payload] of events) act(() => fakeBridge.emit(event, payload));
    expect(actions).toEqual(expected);
  });

  it("stops listening when the window's workspace goes", async () => {
    await render(inputs());
    expect(fakeBridge.listeners()).toBe(4);
    act(() => root.unmount());
    expect(fakeBridge.listeners()).toBe(0);
    root = createRoot(document.createElement("div"));
  });
});
