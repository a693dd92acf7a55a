import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { mountPerTest } from "../testing/mountPerTest";

const calls: [string, unknown][] = [];
let listed: () => Promise<unknown>;
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  invoke: (command: string, args?: unknown) => {
    calls.push([command, args]);
    return command === "list_notify_sounds" ? listed() : Promise.resolve(null);
  },
}));

const view = mountPerTest();

async function render() {
  // A fresh page: the settings are read once per page.
  vi.resetModules();
  const { NotifyTab } = await import("./NotifyTab");
  const { LangProvider } = await import("../i18n/LangProvider");
  await (await import("../i18n/language")).applyLanguage("en");
  await act(async () => view.root.render(<LangProvider><NotifyTab /></LangProvider>));
}

const select = (label: string) => view.host.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
const groups = (label: string) =>
  [...select(label).querySelectorAll("optgroup")].map((g) => [g.label, [...g.querySelectorAll("option")].map((o) => o.value)]);
function choose(el: HTMLSelectElement | HTMLInputElement, value?: string) {
  act(() => {
    if (el instanceof HTMLSelectElement) {
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!.call(el, value);
      el.dispatchEvent(new Event("change", { bubbles: true }));
    } else el.click();
  });
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("ormavel.language.v1", "en");
  calls.length = 0;
});

describe("the Notifications tab", () => {
  it("lists the native sounds, own ones grouped first, a stored unknown sound first of the rest", async () => {
    localStorage.setItem("ormavel.notify.v1", JSON.stringify({ askSound: "Gone" }));
    listed = async () => ["Ormavel Done", "bell", "complete"];
    await render();
    expect(groups("Sound when waiting")).toEqual([
      ["Ormavel sounds", ["Ormavel Done"]],
      ["System sounds", ["Gone", "bell", "complete"]],
    ]);
  });

  it("falls back to the known list when the listing fails or is empty", async () => {
    for (const reply of [() => Promise.reject(new Error("unknown command")), async () => []]) {
      listed = reply;
      await render();
      expect(groups("Sound when finished")[0]).toEqual(["Ormavel sounds", ["Ormavel Call", "Ormavel Done", "Ormavel Chime", "Ormavel Pulse"]]);
      expect(groups("Sound when finished")[1][1]).toContain("complete");
    }
  });

  it("stores and plays a chosen sound, and disables what needs notifications or sound", async () => {
    listed = async () => ["bell", "complete"];
    await render();
    choose(select("Sound when finished"), "complete");
    expect(JSON.parse(localStorage.getItem("ormavel.notify.v1")!).doneSound).toBe("complete");
    expect(calls).toContainEqual(["play_notify_sound", { name: "complete" }]);

    choose(view.host.querySelector<HTMLInputElement>('input[aria-label="Play a sound"]')!);
    expect(select("Sound when waiting").disabled).toBe(true);
    expect(select("Where notifications appear").disabled).toBe(false);
    choose(view.host.querySelector<HTMLInputElement>('input[aria-label="Notify when waiting"]')!);
    expect(select("Where notifications appear").disabled).toBe(true);
    expect(select("Notify when output stops").disabled).toBe(true);
    expect(JSON.parse(localStorage.getItem("ormavel.notify.v1")!)).toMatchObject({ enabled: false, sound: false });
  });
});
