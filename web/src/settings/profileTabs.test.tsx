import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { firstFamily, installedFontValue } from "./fontChoices";
import { withBadgeColor, withChipText, withLineIcon } from "./iconEditing";
import { click, panel, PanelHarness, type, useEnglishRoot } from "./panelTestKit";

// The core answers only the font list; every other command fails, as one it does not know.
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  invoke: (command: string) =>
    command === "list_monospace_fonts"
      ? Promise.resolve(["DejaVu Sans Mono", "Hack", 7])
      : Promise.reject(new Error(`command ${command} not found`)),
}));

const page = useEnglishRoot();

async function openOn(tab: string, profiles?: unknown) {
  localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ settingsTab: tab }));
  if (profiles) localStorage.setItem("ormavel.profiles.v1", JSON.stringify(profiles));
  await page.render(<PanelHarness />);
}

const q = <T extends Element>(selector: string) => page.host.querySelector<T>(selector);
const button = (text: string) => [...page.host.querySelectorAll("button")].find((b) => b.textContent === text);
const storedProfile = () => {
  const store = JSON.parse(localStorage.getItem("ormavel.profiles.v1")!);
  return store.profiles.find((p: { id: string }) => p.id === store.activeId);
};
const profile = (id: string, name: string, createdAt: number, settings = {}) => ({ id, name, createdAt, settings });

describe("tab icon edits", () => {
  it.each([
    { icon: "chip:Go:#00add8", typed: "a:b", gives: "chip:ab:#00add8" },
    { icon: "chip:Go:#00add8", typed: "   ", gives: "chip:Go:#00add8" },
    { icon: "chip:Go:#00add8", typed: "", gives: "chip:Go:#00add8" },
    { icon: "chip:Go:#00add8", typed: "abcd", gives: "chip:abc:#00add8" },
  ])("chip text $typed on $icon gives $gives", ({ icon, typed, gives }) => {
    expect(withChipText(icon, typed)).toBe(gives);
  });

  it.each([
    { icon: "chip:Go:#00add8", gives: "lucide:rocket" },
    { icon: "lucide:star:#ff6b6b", gives: "lucide:rocket:#ff6b6b" },
    { icon: "lucide:star", gives: "lucide:rocket" },
    { icon: "🐍", gives: "lucide:rocket" },
  ])("a line icon chosen over $icon is $gives", ({ icon, gives }) => {
    expect(withLineIcon(icon, "rocket")).toBe(gives);
  });

  it.each([
    { icon: "lucide:star:#ff6b6b", color: "", gives: "lucide:star" },
    { icon: "lucide:star", color: "#4dabf7", gives: "lucide:star:#4dabf7" },
    { icon: "chip:Go:#00add8", color: "#ffd43b", gives: "chip:Go:#ffd43b" },
  ])("colour $color on $icon gives $gives", ({ icon, color, gives }) => {
    expect(withBadgeColor(icon, color)).toBe(gives);
  });
});

describe("the Profiles tab", () => {
  it("offers Delete only while more than one profile exists", async () => {
    await openOn("profile");
    expect(button("Delete")).toBeUndefined();
    click(button("New")!);
    expect(panel.state.profileStore.profiles.map((p) => p.name)).toEqual(["既定", "Profile 2"]);
    click(button("Delete")!);
    expect(panel.state.profileStore.profiles).toHaveLength(1);
    expect(button("Delete")).toBeUndefined();
  });

  it("lists by name without drag grips in the name order, and switches on a click", async () => {
    const profiles = [profile("a", "zeta", 1), profile("b", "Alpha", 2), profile("c", "item 10", 3), profile("d", "item 9", 4)];
    await openOn("profile", { profiles, activeId: "a" });
    type(q<HTMLSelectElement>('select[aria-label="Order"]')!, "name");
    const rows = [...page.host.querySelectorAll<HTMLElement>(".settings-profile-row")];
    expect(rows.map((r) => r.textContent)).toEqual(["Alpha", "item 9", "item 10", "zeta"]);
    expect(rows.every((r) => !r.draggable && !r.querySelector(".settings-grip"))).toBe(true);
    click(rows[0]);
    expect(panel.state.profileStore.activeId).toBe("b");
    expect(q<HTMLInputElement>('input[aria-label="Name"]')!.value).toBe("Alpha");
  });

  it("keeps the chip field to three characters and shows the picked icon", async () => {
    await openOn("profile");
    click(q('[data-chip="Go"]')!);
    expect(storedProfile().settings.icon).toBe("chip:Go:#00add8");
    const chip = q<HTMLInputElement>('input[aria-label="Chip text"]')!;
    expect(chip.maxLength).toBe(3);
    type(chip, "a:b");
    expect(storedProfile().settings.icon).toBe("chip:ab:#00add8");
    // A chip offers only the seven colours; a line icon also the crossed "auto" one.
    expect(page.host.querySelectorAll(".settings-swatch")).toHaveLength(7);
    click(q('[data-icon="rocket"]')!);
    expect(storedProfile().settings.icon).toBe("lucide:rocket");
    expect(page.host.querySelectorAll(".settings-swatch")).toHaveLength(8);
    expect(q('.settings-swatch.chosen')!.getAttribute("title")).toBe("Auto (tab text color)");
  });
});

describe("the Appearance tab", () => {
  it("applies a typed colour only when it is one, and an emptied field goes back to the theme", async () => {
    await openOn("appearance");
    const field = q<HTMLInputElement>('input[aria-label="Background color (#rrggbb)"]')!;
    field.focus();
    type(field, "#ABC");
    expect(storedProfile().settings.backgroundColor).toBe("#aabbcc");
    type(field, "#12");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(field.value).toBe("#12");
    expect(storedProfile().settings.backgroundColor).toBe("#aabbcc");
    type(field, "");
    expect(storedProfile().settings.backgroundColor).toBe("");
    expect(field.placeholder).toBe("#0b0e14");
  });

  it("refuses a HEIC background with the formats message and changes nothing", async () => {
    await openOn("appearance");
    const before = localStorage.getItem("ormavel.profiles.v1");
    const chooser = q<HTMLInputElement>(".settings-background-chooser")!;
    const heic = new File([new Uint8Array(16)], "photo.heic", { type: "image/heic" });
    Object.defineProperty(chooser, "files", { value: [heic], configurable: true });
    act(() => chooser.dispatchEvent(new Event("change", { bubbles: true })));
    expect(page.host.textContent).toContain("Supported: PNG / JPEG / GIF / WebP (HEIC not supported)");
    expect(localStorage.getItem("ormavel.profiles.v1")).toBe(before);
  });

  it("lists the per-folder backgrounds that have every field and clears one", async () => {
    const items = [
      { id: "d1", dir: "/home/u/web", backgroundImage: "data:image/png;base64,AAAA" },
      { id: "d2", dir: 7, backgroundImage: "x" },
      { id: "d3", dir: "/srv", backgroundImage: "" },
    ];
    localStorage.setItem("ormavel.dir-backgrounds.v1", JSON.stringify({ items }));
    await openOn("appearance");
    const rows = () => [...page.host.querySelectorAll(".settings-dir-path")].map((r) => r.textContent);
    expect(rows()).toEqual(["/home/u/web"]);
    click(page.host.querySelector(".settings-dir-background button")!);
    expect(rows()).toEqual([]);
    expect(page.host.textContent).toContain("None set");
    expect(JSON.parse(localStorage.getItem("ormavel.dir-backgrounds.v1")!).items).toEqual([]);
  });

  it("stores the app icon choice", async () => {
    await openOn("appearance");
    click(q('[data-app-icon="phoenix"]')!);
    expect(JSON.parse(localStorage.getItem("ormavel.app-prefs.v1")!).appIcon).toBe("phoenix");
    expect(q('[data-app-icon="phoenix"]')!.getAttribute("aria-checked")).toBe("true");
  });
});

describe("the Text tab", () => {
  it("gives the profile the app-wide size when its own size is switched on, and null when off", async () => {
    localStorage.setItem("ormavel.font-size-scope.v1", "1");
    await openOn("text");
    type(q<HTMLInputElement>('input[aria-label="Font size (app-wide)"]')!, "15");
    expect(panel.state.appPrefs.fontSize).toBe(15);
    const own = q<HTMLInputElement>('input[aria-label="Use a different size for this profile"]')!;
    click(own);
    expect(storedProfile().settings.fontSize).toBe(15);
    expect(q<HTMLInputElement>('input[aria-label="Size for this profile"]')!.value).toBe("15");
    click(own);
    expect(storedProfile().settings.fontSize).toBeNull();
    expect(q('input[aria-label="Size for this profile"]')).toBeNull();
  });

  it.each([
    { typed: "99", gives: 40 },
    { typed: "3", gives: 8 },
    { typed: "abc", gives: 13 },
  ])("clamps a typed size $typed to $gives", async ({ typed, gives }) => {
    await openOn("text");
    type(q<HTMLInputElement>('input[aria-label="Font size (app-wide)"]')!, typed);
    expect(panel.state.appPrefs.fontSize).toBe(gives);
  });

  it("starts the font choice with the current list's first family when it is none of the offered ones", async () => {
    await openOn("text", { profiles: [profile("p1", "Mine", 1, { fontFamily: '"Fira Code", monospace' })], activeId: "p1" });
    const font = q<HTMLSelectElement>('select[aria-label="Font"]')!;
    await act(async () => {}); // the installed fonts' answer
    // Only the recommended families that are installed are offered as such.
    expect([...font.options].map((o) => o.textContent)).toEqual([
      "Current (Fira Code)", "DejaVu Sans Mono", "Hack", "DejaVu Sans Mono", "Hack",
    ]);
    expect([...font.querySelectorAll("optgroup")].map((g) => g.label)).toEqual(["Recommended", "Monospace fonts on this computer"]);
    type(font, '"DejaVu Sans Mono"');
    expect(storedProfile().settings.fontFamily).toBe('"DejaVu Sans Mono"');
    expect(font.options[0].textContent).toBe("DejaVu Sans Mono"); // no current option once the value is an offered one
  });

  it.each([
    ["a new profile", undefined],
    ["a profile that kept the earlier default, Menlo", 'Menlo, "SF Mono", "JetBrains Mono", "Hack Nerd Font", monospace'],
    ["a profile set to Menlo", "Menlo, monospace"],
  ])("shows %s in DejaVu Sans Mono, the first recommended family", async (_, fontFamily) => {
    const settings = fontFamily === undefined ? {} : { fontFamily };
    await openOn("text", { profiles: [profile("p1", "Mine", 1, settings)], activeId: "p1" });
    const font = q<HTMLSelectElement>('select[aria-label="Font"]')!;
    await act(async () => {});
    expect(font.value).toBe('"DejaVu Sans Mono", "Noto Sans Mono", monospace');
    expect(font.selectedOptions[0].textContent).toBe("DejaVu Sans Mono");
    expect(font.selectedOptions[0].parentElement?.getAttribute("label")).toBe("Recommended");
  });
});

describe("font list values", () => {
  it.each([
    { name: "DejaVu Sans Mono", value: '"DejaVu Sans Mono"' },
    { name: "Hack", value: "Hack" },
    { name: '"Fira Code"', value: '"Fira Code"' },
    { name: "Odd, Name", value: "Odd, Name" },
  ])("an installed $name is offered as $value", ({ name, value }) => {
    expect(installedFontValue(name)).toBe(value);
  });

  it("names a list by its first family without quotes", () => {
    expect(firstFamily(' "JetBrains Mono" , monospace')).toBe("JetBrains Mono");
  });
});
