import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangProvider } from "../../i18n/LangProvider";
import { leaf, split } from "../layoutTree";
import { SESSION_KEY } from "../savedSession";
import { useSessionWriter } from "../useSessionWriter";
import type { Tab } from "../workspaceLayout";
import { ConfirmDialog } from "./ConfirmDialog";
import { DialogsHost, type PendingQuestions } from "./DialogsHost";
import { quitCount, useDialogs, type DialogsBridge, type DialogsWorkspace } from "./useDialogs";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  localStorage.clear();
});
const cleanups: (() => void)[] = [];
afterEach(() => {
  cleanups.splice(0).forEach((undo) => undo());
  act(() => root.unmount());
  host.remove();
});

const press = (key: string, target: EventTarget = document.body) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });
const button = (text: string) => [...host.querySelectorAll("button")].find((b) => b.textContent === text)!;
const click = (el: Element) => act(() => el.dispatchEvent(new MouseEvent("click", { bubbles: true })));
const mouseDown = (el: Element) => act(() => el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
const title = () => host.querySelector(".confirm-title")?.textContent ?? null;
const message = () => host.querySelector(".confirm-message")?.textContent ?? null;

describe("the confirmation dialog", () => {
  function show(danger?: boolean) {
    const answers: string[] = [];
    const outside = document.createElement("input");
    document.body.append(outside);
    cleanups.push(() => outside.remove());
    act(() =>
      root.render(
        <ConfirmDialog
          title="T"
          message={"one\ntwo"}
          confirmLabel="OK"
          second={{ label: "Other", action: () => answers.push("second") }}
          danger={danger}
          onConfirm={() => answers.push("confirm")}
          onCancel={() => answers.push("cancel")}
        />,
      ),
    );
    return { answers, outside };
  }

  it("gives the confirm button the focus and orders cancel, second, confirm", () => {
    show();
    expect([...host.querySelectorAll(".confirm-buttons button")].map((b) => b.textContent)).toEqual(["キャンセル", "Other", "OK"]);
    expect(document.activeElement).toBe(button("OK"));
    expect(button("OK").classList.contains("danger")).toBe(true);
    expect(message()).toBe("one\ntwo");
  });

  it("is accent-coloured when not dangerous", () => {
    show(false);
    expect(button("OK").classList.contains("danger")).toBe(false);
  });

  it("answers Escape and Return on the whole window, wherever the focus is", () => {
    const { answers, outside } = show();
    outside.focus();
    press("Escape", outside);
    press("Enter", outside);
    press("a", outside);
    expect(answers).toEqual(["cancel", "confirm"]);
  });

  it("cancels on a press on the darkened layer, not on the dialog itself", () => {
    const { answers } = show();
    mouseDown(host.querySelector(".confirm-dialog")!);
    mouseDown(host.querySelector("[data-testid=confirm-layer]")!);
    click(button("Other"));
    expect(answers).toEqual(["cancel", "second"]);
  });
});

function fakeBridge() {
  const quitHandlers = new Set<(busy: unknown) => void>();
  const windowCloseHandlers = new Set<(programs: unknown) => void>();
  const calls: string[] = [];
  const bridge: DialogsBridge = {
    onQuitRequested: async (handler) => {
      quitHandlers.add(handler);
      return () => quitHandlers.delete(handler);
    },
    quitNow: async () => calls.push(`quit ${localStorage.getItem(SESSION_KEY) ? "after flush" : "without session"}`),
    quitCancelled: async () => calls.push("quit turned down"),
    restart: async () => calls.push(`restart ${localStorage.getItem(SESSION_KEY) ? "with session" : "without session"}`),
    onWindowCloseRequested: async (handler) => {
      windowCloseHandlers.add(handler);
      return () => windowCloseHandlers.delete(handler);
    },
    closeWindowNow: async () => calls.push("window closed"),
  };
  return {
    bridge,
    calls,
    requestQuit: (busy: unknown) => act(() => quitHandlers.forEach((h) => h(busy))),
    requestWindowClose: (programs: unknown) => act(() => windowCloseHandlers.forEach((h) => h(programs))),
  };
}

const noQuestions: PendingQuestions = {
  pendingProfileMove: null,
  confirmProfileMove: () => {},
  cancelProfileMove: () => {},
  pendingBusyRun: null,
  confirmBusyRun: () => {},
  cancelBusyRun: () => {},
};

/** Tab 0 with panes 0 and 1, tab 1 with pane 2. */
const TABS: Tab[] = [
  { id: 0, title: "zsh", root: split("row", 0.5, leaf(0), leaf(1)), activePane: 0 },
  { id: 1, title: "zsh", root: leaf(2), activePane: 2 },
];

/** Pane 0 runs vim, every other running pane sleep. */
const programOf = (paneId: number) => (paneId === 0 ? "vim" : "sleep");

function mountWorkspace(running: number[], bridge: DialogsBridge, keepsRunning = false) {
  const closed: (number | string)[] = [];
  const focus = vi.fn();
  const workspace: DialogsWorkspace = {
    tabs: TABS,
    runningIn: async (paneIds) => new Map(paneIds.filter((id) => running.includes(id)).map((id) => [id, programOf(id)])),
    tabLabel: (tab) => `tab${tab.id}`,
    closeTab: (id) => closed.push(id),
    closePane: (tabId, paneId) => closed.push(`${tabId}/${paneId}`),
    focusActive: focus,
  };
  function Probe() {
    const session = useSessionWriter(true, {
      tabs: TABS,
      label: () => "zsh",
      profileOf: () => "p",
      cwds: new Map(),
    });
    const dialogs = useDialogs(workspace, session, bridge);
    (window as { __dialogs?: typeof dialogs }).__dialogs = dialogs;
    return <DialogsHost dialogs={dialogs} questions={noQuestions} keepsRunning={keepsRunning} focusActive={focus} settings={null} memory={null} />;
  }
  act(() =>
    root.render(
      <LangProvider>
        <Probe />
      </LangProvider>,
    ),
  );
  const dialogs = () => (window as { __dialogs?: ReturnType<typeof useDialogs> }).__dialogs!;
  return { closed, focus, dialogs };
}

describe("quitting while terminals are busy", () => {
  it.each([
    [0, 1],
    [2, 2],
    [3.9, 3],
    [-4, 1],
    ["5", 1],
    [null, 1],
    [Number.NaN, 1],
  ])("a request with %s shows the count %i", (payload, count) => {
    expect(quitCount(payload)).toBe(count);
  });

  it("asks with the count; Quit writes the session and then quits, Cancel hides and turns the exit down", async () => {
    const fake = fakeBridge();
    mountWorkspace([], fake.bridge);
    await act(async () => {});
    fake.requestQuit(0);
    expect(title()).toBe("Ormavel を終了しますか？");
    expect(message()).toBe(
      "1 個のターミナルでまだ処理が動いています。終了すると、それらは止まります。\n（次回起動時に「前回の作業を再開」から続きを開き直せます）",
    );
    press("Escape");
    expect(title()).toBeNull();
    expect(fake.calls).toEqual(["quit turned down"]);

    fake.requestQuit(2);
    expect(message()).toMatch(/^2 個/);
    localStorage.removeItem(SESSION_KEY);
    await act(async () => click(button("終了")));
    expect(fake.calls).toEqual(["quit turned down", "quit after flush"]);
    expect(title()).toBeNull();
  });

  it("says the programs keep running when the terminals are kept", async () => {
    const fake = fakeBridge();
    mountWorkspace([], fake.bridge, true);
    await act(async () => {});
    fake.requestQuit(2);
    expect(message()).toBe(
      "2 個のターミナルでまだ処理が動いています。終了しても、それらは動き続けます。\n（次回起動時に「前回の作業を再開」から続きを開き直せます）",
    );
  });
});

describe("closing a pane or a tab", () => {
  it.each([
    ["an idle tab closes at once", [2], 0, undefined, 0, null, null],
    [
      "a tab with a running pane asks first, naming the program",
      [1, 2],
      0,
      undefined,
      0,
      "タブ「tab0」を閉じますか？",
      "このタブでは 1 個のターミナルで処理が動いています。閉じると、それらは止まります。\n実行中: sleep",
    ],
    [
      "a tab with two panes running names each program once",
      [0, 1],
      0,
      undefined,
      0,
      "タブ「tab0」を閉じますか？",
      "このタブでは 2 個のターミナルで処理が動いています。閉じると、それらは止まります。\n実行中: vim, sleep",
    ],
    ["an idle pane closes at once, though its neighbour runs", [0], 0, 1, "0/1", null, null],
    ["a running pane asks first", [0], 0, 0, "0/0", "ペインを閉じますか？", "このペインでは「vim」が動いています。閉じると、それは止まります。"],
    ["the only pane of a tab asks as a pane", [2], 1, 2, "1/2", "ペインを閉じますか？", "このペインでは「sleep」が動いています。閉じると、それは止まります。"],
  ])("%s", async (_, running, tabId, paneId, closes, asked, said) => {
    const { closed, dialogs } = mountWorkspace(running, fakeBridge().bridge);
    await act(() => dialogs().requestClose(tabId, paneId));
    if (asked === null) {
      expect(closed).toEqual([closes]);
      expect(title()).toBeNull();
      return;
    }
    expect(closed).toEqual([]);
    expect(title()).toBe(asked);
    expect(message()).toBe(said);
    press("Escape");
    expect(title()).toBeNull();
    expect(closed).toEqual([]);
    await act(() => dialogs().requestClose(tabId, paneId));
    press("Enter");
    expect(closed).toEqual([closes]);
    expect(title()).toBeNull();
  });
});

describe("closing the window from the window manager", () => {
  it.each([
    [["sleep"], "このウィンドウでは 1 個のターミナルで処理が動いています。閉じると、それらは止まります。\n実行中: sleep"],
    [["vim", "sleep", "vim"], "このウィンドウでは 3 個のターミナルで処理が動いています。閉じると、それらは止まります。\n実行中: vim, sleep"],
    [["sleep", 4, "", null], "このウィンドウでは 1 個のターミナルで処理が動いています。閉じると、それらは止まります。\n実行中: sleep"],
    ["sleep", "このウィンドウでは 1 個のターミナルで処理が動いています。閉じると、それらは止まります。"],
  ])("asks about %j naming each program once; Escape keeps the window, Close closes it", async (programs, said) => {
    const fake = fakeBridge();
    const { focus } = mountWorkspace([], fake.bridge);
    await act(async () => {});
    fake.requestWindowClose(programs);
    expect(title()).toBe("ウィンドウを閉じますか？");
    expect(message()).toBe(said);
    press("Escape");
    expect(title()).toBeNull();
    expect(fake.calls).toEqual([]);
    expect(focus).toHaveBeenCalled();

    fake.requestWindowClose(programs);
    await act(async () => click(button("閉じる")));
    expect(fake.calls).toEqual(["window closed"]);
    expect(title()).toBeNull();
  });
});

describe("restarting", () => {
  it("counts the running panes and keeps the session with Keep them", async () => {
    const fake = fakeBridge();
    const { dialogs } = mountWorkspace([0, 2], fake.bridge);
    await act(() => dialogs().openRestart());
    expect(title()).toBe("Ormavel を再起動しますか？");
    expect(message()).toMatch(/\n\n2 個のターミナルでまだ処理が動いています。再起動すると、それらは止まります。$/);
    expect(button("引き継ぐ").classList.contains("danger")).toBe(false);
    await act(async () => click(button("引き継ぐ")));
    expect(fake.calls).toEqual(["restart with session"]);
  });

  it("Start fresh removes the saved session, and no later write brings it back", async () => {
    vi.useFakeTimers();
    try {
      const fake = fakeBridge();
      const { dialogs } = mountWorkspace([], fake.bridge);
      act(() => vi.advanceTimersByTime(1_500));
      expect(localStorage.getItem(SESSION_KEY)).not.toBeNull();
      await act(() => dialogs().openRestart());
      expect(message()).not.toMatch(/\n\n/);
      await act(async () => click(button("新しく始める")));
      expect(fake.calls).toEqual(["restart without session"]);
      act(() => vi.advanceTimersByTime(5_000));
      window.dispatchEvent(new Event("beforeunload"));
      act(() => root.unmount());
      root = createRoot(host);
      expect(localStorage.getItem(SESSION_KEY)).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
