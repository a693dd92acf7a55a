import { act, useMemo, useRef } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsState } from "../settings/useSettings";
import { dispatchAction } from "./dispatcher";
import { useEscapeKey } from "../remote/useEscapeKey";
import { createKeyHandler, useWindowKeys } from "./keyHandler";
import { defaultBindings, KEYBINDINGS_KEY, useKeybindings, type Keybindings } from "./keybindings";
import { useOverlays, type Overlays } from "./overlays";
import { useWorkspace, type Workspace } from "./useWorkspace";
import { activeTab } from "./workspaceLayout";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The page of a desktop window, whose keys these tests press.
vi.mock("../bridge", async (original) => ({ ...(await original<typeof import("../bridge")>()), inDesktopWindow: () => true }));

let root: Root;
let host: HTMLElement;
let current: { workspace: Workspace; overlays: Overlays; keybindings: Keybindings; handleKey(e: KeyboardEvent): boolean };
/** Every action the dispatcher ran, in order. */
let ran: string[];

/** Wired as the workspace wires it: one handler on the window, the same handler asked by the terminal pane. */
function Probe() {
  const settings = useSettingsState();
  const state = { workspace: useWorkspace(settings), overlays: useOverlays(), settings, keybindings: useKeybindings() };
  const latest = useRef(state);
  latest.current = state;
  const handleKey = useMemo(
    () =>
      createKeyHandler(() => ({
        ...latest.current.keybindings,
        overlays: latest.current.overlays,
        keyboardBack: () => {},
        dispatch: (action) => {
          ran.push(action);
          dispatchAction(action, latest.current);
        },
      })),
    [],
  );
  useWindowKeys(handleKey);
  current = { ...state, handleKey };
  return (
    <div className="pane-wrap" onKeyDown={(event) => handleKey(event.nativeEvent)}>
      <textarea className="xterm-helper-textarea" />
    </div>
  );
}

type Press = KeyboardEventInit & { key: string };

/** A press on the terminal's input, as the browser delivers it; whether it went on to the terminal. */
function press(init: Press): boolean {
  const target = host.querySelector("textarea")!;
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => void target.dispatchEvent(event));
  return !event.defaultPrevented;
}

const ctrlShift = (key: string, code: string): Press => ({ key, code, ctrlKey: true, shiftKey: true });
const tabCount = () => current.workspace.layout.tabs.length;

/** The desktop window's keys; a browser tab's differ only in which combination holds an action. */
const DESKTOP = defaultBindings(false);

beforeEach(() => {
  localStorage.clear();
  ran = [];
  host = document.body.appendChild(document.createElement("div"));
  root = createRoot(host);
  act(() => root.render(<Probe />));
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe("the key handler", () => {
  it("acts once on a press that both the window and the terminal see", () => {
    expect(press(ctrlShift("T", "KeyT"))).toBe(false);
    expect(tabCount()).toBe(2);
    expect(ran).toEqual(["new_tab"]);

    // The terminal's own key handler asks about the same press again.
    const event = new KeyboardEvent("keydown", { key: "T", code: "KeyT", ctrlKey: true, shiftKey: true, cancelable: true });
    act(() => {
      window.dispatchEvent(event);
      expect(current.handleKey(event)).toBe(true);
    });
    expect(tabCount()).toBe(3);
    expect(ran).toEqual(["new_tab", "new_tab"]);
  });

  it.each<[string, Press, boolean]>([
    ["Ctrl+C", { key: "c", code: "KeyC", ctrlKey: true }, true],
    ["a letter", { key: "k", code: "KeyK" }, true],
    ["Ctrl+Shift+V", ctrlShift("V", "KeyV"), false],
    ["Ctrl+Tab", { key: "Tab", code: "Tab", ctrlKey: true }, false],
    ["Ctrl+PgDn", { key: "PageDown", code: "PageDown", ctrlKey: true }, false],
    ["Alt+9", { key: "9", code: "Digit9", altKey: true }, false],
    ["Ctrl+Alt+9", { key: "9", code: "Digit9", altKey: true, ctrlKey: true }, true],
  ])("lets %s through to the terminal: %s", (_, init, through) => {
    expect(press(init)).toBe(through);
  });

  it("goes to tabs with Alt+digit and Ctrl+PgUp/PgDn, and Ctrl+Tab stays in the window", () => {
    act(() => {
      current.workspace.addTab();
      current.workspace.addTab();
    });
    press({ key: "1", code: "Digit1", altKey: true });
    expect(current.workspace.layout.activeTabId).toBe(0);
    press({ key: "PageUp", code: "PageUp", ctrlKey: true });
    expect(current.workspace.layout.activeTabId).toBe(2);
    press({ key: "Tab", code: "Tab", ctrlKey: true });
    expect(current.workspace.layout.activeTabId).toBe(0);
    press({ key: "9", code: "Digit9", altKey: true });
    expect(current.workspace.layout.activeTabId).toBe(0);
    expect(ran).toEqual(["tab_1", "tab_prev", "tab_next", "tab_9"]);
  });

  it("runs the first action of the table when two hold the same key", () => {
    act(() => current.keybindings.setKeybinding("find", DESKTOP.new_tab));
    expect(current.keybindings.duplicates.has(DESKTOP.new_tab)).toBe(true);
    press(ctrlShift("T", "KeyT"));
    expect(ran).toEqual(["new_tab"]);
  });

  it("acts on a key that the menu cannot show", () => {
    act(() => current.keybindings.setKeybinding("new_tab", "ctrl+§"));
    expect(press({ key: "§", code: "IntlBackslash", ctrlKey: true })).toBe(false);
    expect(press(ctrlShift("T", "KeyT"))).toBe(true);
    expect(tabCount()).toBe(2);
  });

  it("closes every open overlay that Escape closes, and otherwise leaves Escape to the terminal", () => {
    act(() => {
      current.overlays.settings.show();
      current.overlays.splitMenu.show();
      current.overlays.favMenu.show();
    });
    expect(press({ key: "Escape", code: "Escape" })).toBe(false);
    expect(current.overlays.settings.open || current.overlays.splitMenu.open).toBe(false);
    expect(current.overlays.favMenu.open).toBe(true);
    expect(press({ key: "Escape", code: "Escape" })).toBe(true);
  });

  it("leaves Escape to a confirmation shown over the settings", () => {
    act(() => current.overlays.settings.show());
    const dialog = document.body.appendChild(document.createElement("div"));
    dialog.setAttribute("role", "alertdialog");
    const button = dialog.appendChild(document.createElement("button"));
    const event = new KeyboardEvent("keydown", { key: "Escape", code: "Escape", bubbles: true, cancelable: true });
    act(() => void button.dispatchEvent(event));
    dialog.remove();
    expect(event.defaultPrevented).toBe(false);
    expect(current.overlays.settings.open).toBe(true);
  });

  it("leaves Escape to a picker shown over the settings, wherever the focus is", () => {
    const closed: string[] = [];
    function Picker() {
      useEscapeKey(() => closed.push("picker"), true);
      return null;
    }
    const pickerRoot = createRoot(document.body.appendChild(document.createElement("div")));
    act(() => current.overlays.settings.show());
    act(() => pickerRoot.render(<Picker />));
    expect(press({ key: "Escape", code: "Escape" })).toBe(false);
    act(() => pickerRoot.unmount());
    expect(closed).toEqual(["picker"]);
    expect(current.overlays.settings.open).toBe(true);
  });
});

describe("recording a key", () => {
  const recorded = () => current.keybindings.bindings.new_tab;

  it("ignores plain keys, binds a modified key and ends; every press is consumed", () => {
    act(() => current.keybindings.setRecordingAction("new_tab"));
    for (const init of [{ key: "k", code: "KeyK" }, { key: "K", code: "KeyK", shiftKey: true }, { key: "Control", code: "ControlLeft", ctrlKey: true }]) {
      expect(press(init)).toBe(false);
    }
    expect(current.keybindings.recordingAction).toBe("new_tab");
    expect(recorded()).toBe(DESKTOP.new_tab);

    expect(press({ key: "K", code: "KeyK", ctrlKey: true, altKey: true, shiftKey: true })).toBe(false);
    expect(current.keybindings.recordingAction).toBeNull();
    expect(recorded()).toBe("ctrl+alt+shift+k");
    expect(JSON.parse(localStorage.getItem(KEYBINDINGS_KEY)!).new_tab).toBe("ctrl+alt+shift+k");
    expect(ran).toEqual([]);
  });

  it("keeps the old key on Escape, without closing the settings", () => {
    act(() => {
      current.overlays.settings.show();
      current.keybindings.setRecordingAction("new_tab");
    });
    expect(press({ key: "Escape", code: "Escape" })).toBe(false);
    expect(current.keybindings.recordingAction).toBeNull();
    expect(current.overlays.settings.open).toBe(true);
    expect(recorded()).toBe(DESKTOP.new_tab);
    expect(activeTab(current.workspace.layout).id).toBe(0);
  });
});
