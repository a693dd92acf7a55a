import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { exportConfig, importConfig, openBackupFolder, type ConfigFileServices } from "./configFile";
import { buildExportDocument } from "./settingsTransfer";

const doc = (data: unknown) => JSON.stringify({ app: "ormavel", kind: "settings-export", version: 1, data });

/** Commands answered from a table: a function gives the answer, a missing entry fails like an unknown command. */
function services(answers: Partial<Record<string, (args: Record<string, unknown> | undefined) => unknown>>) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const notices: [string, string][] = [];
  let reloads = 0;
  const s: ConfigFileServices = {
    commands: async (command, args) => {
      calls.push([command, args]);
      const answer = answers[command];
      if (!answer) throw new Error(`unknown command ${command}`);
      return answer(args);
    },
    notify: (title, body) => notices.push([title, body]),
    reload: () => reloads++,
  };
  return { s, calls, notices, reloads: () => reloads };
}

const stored = () => Object.fromEntries(Object.keys(localStorage).sort().map((k) => [k, localStorage.getItem(k)]));

beforeEach(async () => {
  localStorage.clear();
  localStorage.setItem("ormavel.language.v1", "en");
  localStorage.setItem("ormavel.keybindings.v3", '{"find":"ctrl+alt+j"}');
  await applyLanguage("en");
});
afterEach(() => resetLanguageForTest());

describe("importing a settings file", () => {
  const backupOk = { write_config_backup: () => "/data/backups/config-1.json" };
  it.each([
    { name: "text that is not JSON", text: "not json {", answers: backupOk, body: "Could not read it as JSON" },
    { name: "JSON without data", text: "[1, 2]", answers: backupOk, body: "Not an Ormavel settings file" },
    {
      name: "a good file whose backup cannot be written",
      text: doc({ "ormavel.language.v1": "ja" }),
      answers: {},
      body: "The backup of your current settings could not be written, so nothing was imported",
    },
  ])("$name: Import failed, nothing changes and no reload", async ({ text, answers, body }) => {
    const before = stored();
    const t = services(answers);
    await importConfig(text, "replace", t.s);
    expect(t.notices).toEqual([["Import failed", body]]);
    expect(stored()).toEqual(before);
    expect(t.reloads()).toBe(0);
  });

  it("never writes a backup for a file it cannot import", async () => {
    const t = services(backupOk);
    await importConfig("{", "merge", t.s);
    expect(t.calls).toEqual([]);
  });

  it.each([
    { mode: "replace" as const, keys: { "ormavel.language.v1": "ja", "ormavel.keybindings.v3": null } },
    { mode: "merge" as const, keys: { "ormavel.language.v1": "en", "ormavel.keybindings.v3": '{"find":"ctrl+alt+j"}' } },
  ])("$mode: backs up the settings as they were, then imports and reloads", async ({ mode, keys }) => {
    const before = buildExportDocument();
    const t = services(backupOk);
    await importConfig(doc({ "ormavel.language.v1": "ja" }), mode, t.s);
    expect(t.calls).toEqual([["write_config_backup", { contents: before }]]);
    for (const [key, value] of Object.entries(keys)) expect(localStorage.getItem(key)).toBe(value);
    expect(t.notices).toEqual([]);
    expect(t.reloads()).toBe(1);
  });
});

describe("export and the backups folder", () => {
  it("writes the export file and reveals the path it was written to", async () => {
    const t = services({ export_config_file: () => "/home/u/Downloads/ormavel-settings-20260101 (2).json", "builtin.opener.reveal_item_in_dir": () => null });
    await exportConfig(t.s);
    expect(t.calls[0][0]).toBe("export_config_file");
    expect(t.calls[0][1]).toMatchObject({ name: expect.stringMatching(/^ormavel-settings-\d{8}\.json$/) });
    expect(JSON.parse(String(t.calls[0][1]!.json)).data["ormavel.language.v1"]).toBe("en");
    expect(t.calls[1]).toEqual(["builtin.opener.reveal_item_in_dir", { path: "/home/u/Downloads/ormavel-settings-20260101 (2).json" }]);
    expect(t.notices).toEqual([]);
  });

  it("says nothing when the saved file cannot be shown in a file manager", async () => {
    const t = services({ export_config_file: () => "/x.json" });
    await exportConfig(t.s);
    expect(t.calls.map(([command]) => command)).toEqual(["export_config_file", "builtin.opener.reveal_item_in_dir"]);
    expect(t.notices).toEqual([]);
  });

  it("opens the backups folder the core names", async () => {
    const t = services({ config_backup_dir: () => "/data/backups", open_external: () => null });
    await openBackupFolder(t.s);
    expect(t.calls).toEqual([["config_backup_dir", undefined], ["open_external", { target: "/data/backups" }]]);
    expect(t.notices).toEqual([]);
  });

  it.each([
    { name: "export without the command", run: exportConfig, answers: {}, notice: ["Cannot export", "Could not save the config file"] },
    { name: "export answered with no path", run: exportConfig, answers: { export_config_file: () => null }, notice: ["Cannot export", "Could not save the config file"] },
    { name: "backups folder without the command", run: openBackupFolder, answers: {}, notice: ["Cannot open", "Could not open the backup folder"] },
    { name: "backups folder that cannot be opened", run: openBackupFolder, answers: { config_backup_dir: () => "/b" }, notice: ["Cannot open", "Could not open the backup folder"] },
  ])("$name: tells so", async ({ run, answers, notice }) => {
    const t = services(answers);
    await run(t.s);
    expect(t.notices).toEqual([notice]);
  });
});
