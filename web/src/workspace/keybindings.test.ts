import { beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_BINDINGS, defaultBindings, duplicateCombos, KEYBINDINGS_KEY, loadKeybindings } from "./keybindings";
import { menuAccelerators } from "./menuKeys";

beforeEach(() => localStorage.clear());

describe("loading the bindings", () => {
  it.each<[string, Record<string, string>, Record<string, string>]>([
    ["nothing stored", {}, {}],
    ["v3 over the defaults, unknown ids kept", { [KEYBINDINGS_KEY]: '{"find":"ctrl+alt+f","gone":"ctrl+q"}' }, { find: "ctrl+alt+f", gone: "ctrl+q" }],
    ["v3 entries that are not text", { [KEYBINDINGS_KEY]: '{"find":5,"new_tab":null,"settings":["x"],"zoom_pane":""}' }, { zoom_pane: "" }],
    ["v3 that is not an object", { [KEYBINDINGS_KEY]: "[1,2]" }, {}],
    ["v3 unreadable, no v2", { [KEYBINDINGS_KEY]: "{oops" }, {}],
    ["v2 whose assistant had Cmd+K", { "ormavel.keybindings.v2": '{"ai_bar":"cmd+k","find":"ctrl+alt+f"}' }, { find: "ctrl+alt+f" }],
    ["v2 with another assistant key", { "ormavel.keybindings.v2": '{"ai_bar":"ctrl+alt+a"}' }, { ai_bar: "ctrl+alt+a" }],
    ["v3 before v2", { [KEYBINDINGS_KEY]: "{}", "ormavel.keybindings.v2": '{"find":"ctrl+alt+f"}' }, {}],
    [
      "keys a browser keeps, saved before those actions had browser keys",
      { [KEYBINDINGS_KEY]: '{"close_pane":"ctrl+shift+w","tab_next":"ctrl+tab","new_tab":"ctrl+alt+t","find":"ctrl+shift+f"}' },
      { new_tab: "ctrl+alt+t" },
    ],
  ])("%s", (_, stored, changed) => {
    for (const [key, text] of Object.entries(stored)) localStorage.setItem(key, text);
    expect(loadKeybindings()).toEqual({ ...DEFAULT_BINDINGS, ...changed });
  });

  it("writes v2 bindings carried over as v3 and leaves v2 in place", () => {
    localStorage.setItem("ormavel.keybindings.v2", '{"ai_bar":"cmd+k"}');
    const bindings = loadKeybindings();
    expect(bindings.ai_bar).toBe(DEFAULT_BINDINGS.ai_bar);
    expect(bindings.clear_terminal).toBe(DEFAULT_BINDINGS.clear_terminal);
    expect(JSON.parse(localStorage.getItem(KEYBINDINGS_KEY)!)).toEqual(bindings);
    expect(localStorage.getItem("ormavel.keybindings.v2")).toBe('{"ai_bar":"cmd+k"}');
  });
});

describe("what the bindings give", () => {
  it("marks keys held twice, never the empty key", () => {
    const bindings = { ...DEFAULT_BINDINGS, find: DEFAULT_BINDINGS.new_tab, zoom_pane: "", settings: "" };
    expect([...duplicateCombos(bindings)]).toEqual([DEFAULT_BINDINGS.new_tab]);
  });

  it("sends the menu no accelerator for the recorded action, the switcher keys or keys the menu lacks", () => {
    const accels = menuAccelerators({ ...defaultBindings(false), find: "ctrl+§", terminal_next: "ctrl+tab" }, "new_tab");
    expect(accels).toMatchObject({ close_pane: "Ctrl+Shift+W", split_down: "Ctrl+Alt+Shift+\\", font_inc: "Ctrl+Plus" });
    for (const id of ["new_tab", "find", "terminal_next", "terminal_prev"]) expect(accels).not.toHaveProperty(id);
    expect(Object.keys(accels)).toHaveLength(34);
  });
});
