import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { KEY_ACTIONS } from "../workspace/keys";
import { matchingGroups } from "./KeysTab";
import { click, panel, PanelHarness, type, useEnglishRoot } from "./panelTestKit";
import { Lpair } from "../i18n/language";

// No core here: every command fails, as one the core does not know.
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  invoke: (command: string) => Promise.reject(new Error(`command ${command} not found`)),
}));

const page = useEnglishRoot();
const render = (focusedProfileId: string | null = null) => page.render(<PanelHarness focusedProfileId={focusedProfileId} />);
const reopen = async () => {
  act(() => panel.setOpen(false));
  act(() => panel.setOpen(true));
};

const openTab = () => page.host.querySelector(".settings-body")?.getAttribute("data-open-tab") ?? null;
const tabButtons = () => [...page.host.querySelectorAll<HTMLButtonElement>(".settings-tab")].map((b) => b.dataset.tab);
const button = (text: string, scope: ParentNode = page.host) =>
  [...scope.querySelectorAll("button")].find((b) => b.textContent === text)!;
const row = (id: string) => page.host.querySelector<HTMLElement>(`.settings-key-row[data-action="${id}"]`)!;
const shownActions = () => [...page.host.querySelectorAll<HTMLElement>(".settings-key-row")].map((r) => r.dataset.action);

describe("the settings dialog's frame", () => {
  it.each([
    { stored: undefined, opens: "general" },
    { stored: "bogus", opens: "general" },
    { stored: "ai", opens: "ai" },
    { stored: "notify", opens: "notify" },
    { stored: "keys", opens: "keys" },
  ])("with settingsTab $stored it opens on $opens", async ({ stored, opens }) => {
    if (stored) localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ settingsTab: stored }));
    await render();
    expect(openTab()).toBe(opens);
    expect(tabButtons()).toEqual(["general", "notify", "profile", "appearance", "text", "keys", "ai", "logs"]);
  });

  it("stores the chosen tab and reopens on it, also after a reload", async () => {
    await render();
    click(page.host.querySelector('[data-tab="keys"]')!);
    expect(openTab()).toBe("keys");
    expect(JSON.parse(localStorage.getItem("ormavel.app-prefs.v1")!).settingsTab).toBe("keys");
    await reopen();
    expect(openTab()).toBe("keys");
    page.remount();
    await render();
    expect(openTab()).toBe("keys");
  });

  it("closes on a press beside the panel and on ×, not on a press inside", async () => {
    await render();
    const press = (el: Element) => act(() => el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    press(page.host.querySelector(".settings-body")!);
    expect(openTab()).toBe("general");
    press(page.host.querySelector(".settings-layer")!);
    expect(openTab()).toBeNull();
    await reopen();
    click(page.host.querySelector(".settings-close")!);
    expect(openTab()).toBeNull();
  });

  it("makes the focused pane's profile the active one and shows its name", async () => {
    const profiles = [
      { id: "a", name: "Plain", settings: {}, createdAt: 1 },
      { id: "b", name: "Work", settings: {}, createdAt: 2 },
    ];
    localStorage.setItem("ormavel.profiles.v1", JSON.stringify({ profiles, activeId: "a" }));
    await render("b");
    expect(panel.state.profileStore.activeId).toBe("b");
    expect(page.host.querySelector(".settings-profile-name")?.textContent).toBe("Work");
  });
});

describe("the General tab", () => {
  it("shows the template field and the tokens only for the custom title format", async () => {
    await render();
    const format = page.host.querySelector<HTMLSelectElement>('select[aria-label="Tab title"]')!;
    expect(page.host.querySelector('input[aria-label="Format"]')).toBeNull();
    type(format, "custom");
    expect(panel.state.appPrefs.tabTitleFormat).toBe("custom");
    const template = page.host.querySelector<HTMLInputElement>('input[aria-label="Format"]')!;
    expect(template.placeholder).toBe("{index}: {dir}");
    expect([...page.host.querySelectorAll(".settings-token code")].map((c) => c.textContent)).toEqual([
      "{dir}",
      "{path}",
      "{path2}",
      "{title}",
      "{index}",
    ]);
    type(template, "{index} {title}");
    expect(JSON.parse(localStorage.getItem("ormavel.app-prefs.v1")!).tabTitleTemplate).toBe("{index} {title}");
    type(format, "two");
    expect(page.host.querySelector('input[aria-label="Format"]')).toBeNull();
    expect(page.host.querySelector(".settings-tokens")).toBeNull();
  });

  it.each([
    { stored: undefined, palette: "Palette (open at center with Ctrl+Alt+Shift+K)", switcher: /^How the Ctrl\+Alt\+PgDn switcher/ },
    { stored: { ai_bar: "ctrl+alt+j", terminal_next: "" }, palette: "Palette (open at center with Ctrl+Alt+J)", switcher: /^How the None switcher/ },
  ])("names the keys in use where the texts mention them ($palette)", async ({ stored, palette, switcher }) => {
    if (stored) localStorage.setItem("ormavel.keybindings.v3", JSON.stringify(stored));
    await render();
    const options = [...page.host.querySelectorAll<HTMLOptionElement>('select[aria-label="AI input"] option')];
    expect(options.map((o) => o.textContent)).toContain(palette);
    const footers = [...page.host.querySelectorAll(".settings-group-footer")].map((f) => f.textContent ?? "");
    expect(footers.some((f) => switcher.test(f))).toBe(true);
    expect(page.host.textContent).not.toMatch(/[⌘⌥]/);
  });

  it("stores each switch and choice at once", async () => {
    await render();
    click(page.host.querySelector('input[aria-label="Focus follows mouse"]')!);
    type(page.host.querySelector<HTMLSelectElement>('select[aria-label="Switcher layout"]')!, "list");
    const stored = JSON.parse(localStorage.getItem("ormavel.app-prefs.v1")!);
    expect([stored.focusFollowsMouse, stored.switcherLayout]).toEqual([true, "list"]);
  });
});

describe("the Keys tab", () => {
  it("lists, in table order and grouped, the actions whose label or group contains the query", () => {
    const all = matchingGroups("", Lpair).flatMap((g) => g.actions.map((a) => a.id));
    expect(all).toEqual(KEY_ACTIONS.map((a) => a.id));
    expect(matchingGroups("", Lpair).map((g) => g.title)).toEqual(["Window", "Move panes", "Tabs", "View & actions"]);
    const pane = matchingGroups("  PANE ", Lpair);
    const expected = KEY_ACTIONS.filter((a) => /pane/i.test(`${a.label[1]} ${a.group[1]}`)).map((a) => a.id);
    expect(pane.flatMap((g) => g.actions.map((a) => a.id))).toEqual(expected);
    expect(expected).toContain("close_pane"); // by its label, outside the Move panes group
    expect(expected).toContain("profile_jump"); // by its group only
  });

  it("searches, and says so when nothing matches", async () => {
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ settingsTab: "keys" }));
    await render();
    const search = page.host.querySelector<HTMLInputElement>(".settings-search")!;
    type(search, "font");
    expect(shownActions()).toEqual(["font_inc", "font_dec", "font_reset"]);
    type(search, "no such thing");
    expect(shownActions()).toEqual([]);
    expect(page.host.querySelector(".settings-empty")?.textContent).toBe("No matching commands");
  });

  it("shows a key held by two actions in red on both rows, and none as None", async () => {
    localStorage.setItem("ormavel.keybindings.v3", JSON.stringify({ find: "ctrl+alt+shift+t", font_reset: "" }));
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ settingsTab: "keys" }));
    await render();
    for (const id of ["new_tab", "find"]) {
      const key = row(id).querySelector(".settings-key")!;
      expect(key.className).toContain("settings-key-duplicate");
      expect(key.getAttribute("title")).toBe("This key is assigned to another action");
      // A browser tab's key for a new tab.
      expect(key.textContent).toBe("Ctrl+Alt+Shift+T");
    }
    expect(row("close_pane").querySelector(".settings-key")!.className).not.toContain("duplicate");
    expect(row("font_reset").querySelector(".settings-key")!.textContent).toBe("None");
    click(button("Default", row("find")));
    expect(row("new_tab").querySelector(".settings-key")!.className).not.toContain("duplicate");
    expect(panel.keys.bindings.find).toBe("ctrl+shift+f");
  });

  it.each([
    { name: "Cancel", end: () => click(button("Cancel", row("find"))) },
    { name: "choosing another tab", end: () => click(page.host.querySelector('[data-tab="general"]')!) },
    { name: "closing the dialog", end: () => click(page.host.querySelector(".settings-close")!) },
  ])("records a key until $name", async ({ end }) => {
    localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ settingsTab: "keys" }));
    await render();
    click(button("Change", row("find")));
    expect(panel.keys.recordingAction).toBe("find");
    expect(row("find").querySelector(".settings-key")!.textContent).toBe("Press a key…");
    expect(button("Default", row("find"))).toBeUndefined();
    end();
    expect(panel.keys.recordingAction).toBeNull();
  });
});
