import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Commands } from "../notify/desktopNotice";
import { addProfile, loadProfileStore, renameProfile } from "./profileStore";
import type { ProfileStore } from "./settingsRecords";
import { useSettingsBackup } from "./settingsBackup";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Probe({ store, commands }: { store: ProfileStore; commands: Commands }) {
  useSettingsBackup(store, commands);
  return null;
}

function mount(store: ProfileStore, commands: Commands) {
  const root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe store={store} commands={commands} />));
  return {
    change: (next: ProfileStore) => act(() => root.render(<Probe store={next} commands={commands} />)),
    unmount: () => act(() => root.unmount()),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("the settings backup", () => {
  it("writes the export document 3 s after the start and 3 s after the last of a burst of changes", async () => {
    const commands = vi.fn<Commands>().mockResolvedValue("/backups/config-1.json");
    localStorage.setItem("ormavel.test", "first");
    const start = loadProfileStore();
    const view = mount(start, commands);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(commands).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(commands).toHaveBeenCalledTimes(1);
    expect(commands.mock.calls[0][0]).toBe("write_config_backup");
    const sent = JSON.parse(String(commands.mock.calls[0][1]?.contents));
    expect(sent).toMatchObject({ app: "ormavel", kind: "settings-export", version: 1, data: { "ormavel.test": "first" } });

    const added = addProfile(start, false, "p2", 1);
    view.change(added);
    await vi.advanceTimersByTimeAsync(2_000);
    localStorage.setItem("ormavel.test", "second");
    view.change(renameProfile(added, "p2", "Work"));  // restarts the wait
    await vi.advanceTimersByTimeAsync(2_999);
    expect(commands).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(commands).toHaveBeenCalledTimes(2);
    expect(JSON.parse(String(commands.mock.calls[1][1]?.contents)).data["ormavel.test"]).toBe("second");
    view.unmount();
  });

  it("ignores a failed backup and writes nothing after the window goes", async () => {
    const commands = vi.fn<Commands>().mockRejectedValue("書き込み失敗: disk full");
    const view = mount(loadProfileStore(), commands);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(commands).toHaveBeenCalledTimes(1);
    view.change(addProfile(loadProfileStore(), false, "p2", 1));
    view.unmount();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(commands).toHaveBeenCalledTimes(1);
  });
});
