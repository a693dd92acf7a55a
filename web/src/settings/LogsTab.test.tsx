import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { LogsTab } from "./LogsTab";
import { sizeText, type LogsPort } from "./logsPort";
import { click, type, useEnglishRoot } from "./panelTestKit";
import { DEFAULT_APP_PREFS, type AppPrefs } from "./settingsRecords";

const page = useEnglishRoot();

function fakePort(overrides: Partial<LogsPort> = {}) {
  return {
    usage: vi.fn(async () => ({
      totalBytes: 3 * 1024 * 1024,
      fileCount: 4,
      dir: "/data/logs.noindex",
      profiles: [
        { name: "work10", bytes: 2048, days: 1 },
        { name: "Work2", bytes: 1024, days: 12 },
        { name: "alpha", bytes: 512, days: 3 },
      ],
    })),
    sweep: vi.fn(async () => 0),
    clear: vi.fn(async () => 0),
    exportFile: vi.fn(async () => "/home/me/Downloads/alpha.txt"),
    exportText: vi.fn(async () => "log text"),
    copy: vi.fn(async () => undefined),
    reveal: vi.fn(async () => undefined),
    openFolder: vi.fn(async () => undefined),
    ...overrides,
  } satisfies LogsPort;
}

async function mount(port: LogsPort, prefs: Partial<AppPrefs> = {}) {
  const update = vi.fn();
  await page.render(<LogsTab prefs={{ ...DEFAULT_APP_PREFS, ...prefs }} update={update} port={port} />);
  await act(async () => {});
  return update;
}

const button = (text: string, row?: Element) =>
  [...(row ?? page.host).querySelectorAll("button")].find((b) => b.textContent === text)!;
const rowOf = (name: string) => [...page.host.querySelectorAll(".settings-row")].find((r) => r.textContent?.startsWith(name))!;

describe("the Logs tab", () => {
  it("lists the profiles by name, digits as numbers and case ignored, with their size", async () => {
    await mount(fakePort());
    expect([...page.host.querySelectorAll('[data-testid="logs-profile"]')].map((p) => p.closest(".settings-row")!.firstChild!.textContent)).toEqual([
      "alpha",
      "Work2",
      "work10",
    ]);
    expect(page.host.textContent).toContain("3 MB · 4 items");
    expect(rowOf("Work2").textContent).toContain("12 days · 1 KB");
  });

  it("exports a row to Downloads and shows it, and says when copying fails", async () => {
    const port = fakePort({ exportText: vi.fn(async () => Promise.reject(new Error("no"))) });
    await mount(port);
    await click(button("Export", rowOf("alpha")));
    await act(async () => {});
    expect(port.exportFile).toHaveBeenCalledWith("alpha");
    expect(port.reveal).toHaveBeenCalledWith("/home/me/Downloads/alpha.txt");
    expect(rowOf("alpha").textContent).toContain("Saved to Downloads");
    await click(button("Copy", rowOf("Work2")));
    await act(async () => {});
    expect(rowOf("Work2").textContent).toContain("Could not export");
    expect(rowOf("alpha").textContent).not.toContain("Saved to Downloads");
  });

  it("stores the retention at once and deletes with it, reloading the usage", async () => {
    const port = fakePort();
    const update = await mount(port, { logKeepDays: 0 });
    type(page.host.querySelector("select")!, "7");
    expect(update).toHaveBeenCalledWith({ logKeepDays: 7 });
    await click(button("Delete old logs"));
    await act(async () => {});
    expect(port.sweep).toHaveBeenCalledWith(0);
    await click(button("Delete all"));
    await act(async () => {});
    expect(port.clear).toHaveBeenCalledTimes(1);
    expect(port.usage).toHaveBeenCalledTimes(3);
  });

  it("has no promise that a phone connects while the program is closed", async () => {
    await mount(fakePort());
    expect(page.host.textContent).not.toMatch(/iPhone/);
  });
});

describe("size text", () => {
  it.each([
    [0, "0 KB"],
    [1536, "2 KB"],
    [1024 * 1024, "1 MB"],
    [1.6 * 1024 * 1024, "2 MB"],
    [1024 ** 3, "1.00 GB"],
    [2.5 * 1024 ** 3, "2.50 GB"],
  ])("%d bytes read %s", (bytes, text) => expect(sizeText(bytes)).toBe(text));
});
