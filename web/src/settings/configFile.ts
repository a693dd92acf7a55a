// The configuration-file row's work: export, the backups folder and import. Every failure is told
// as a desktop notice; the dialog stays as it was.
import { invoke } from "../bridge";
import { L } from "../i18n/language";
import { reloadPage } from "../workspace/leaveGuard";
import { desktopNotices, type Commands } from "../notify/desktopNotice";
import { applyImport, buildExportDocument, exportFileName, readImportDocument } from "./settingsTransfer";

export type ImportMode = "merge" | "replace";

export interface ConfigFileServices {
  commands: Commands;
  notify(title: string, body: string): void;
  /** Loads the page again, so every part reads the imported values. */
  reload(): void;
}

export const configFileServices: ConfigFileServices = {
  commands: invoke,
  notify: (title, body) => void desktopNotices.plain(title, body),
  reload: reloadPage,
};

async function textAnswer(commands: Commands, command: string, args?: Record<string, unknown>): Promise<string> {
  const answer = await commands(command, args);
  if (typeof answer !== "string" || answer === "") throw new Error(`${command}: no path`);
  return answer;
}

/** Writes the export file, then shows it in its folder. */
export async function exportConfig(services: ConfigFileServices): Promise<void> {
  let path: string;
  try {
    const args = { name: exportFileName(), json: buildExportDocument() };
    path = await textAnswer(services.commands, "export_config_file", args);
  } catch {
    services.notify(L("書き出せません", "Cannot export"), L("設定ファイルを保存できませんでした", "Could not save the config file"));
    return;
  }
  // The file is saved: a desktop without a file manager to show it in is no failure of the export.
  await services.commands("builtin.opener.reveal_item_in_dir", { path }).catch(() => {});
}

export async function openBackupFolder(services: ConfigFileServices): Promise<void> {
  try {
    const folder = await textAnswer(services.commands, "config_backup_dir");
    await services.commands("open_external", { target: folder });
  } catch {
    services.notify(L("開けません", "Cannot open"), L("バックアップフォルダを開けませんでした", "Could not open the backup folder"));
  }
}

export function notifyReadFailed(services: ConfigFileServices): void {
  services.notify(L("読み込み失敗", "Read failed"), L("ファイルを読み込めませんでした", "Could not read the file"));
}

/**
 * Checks the document, writes a backup of the present settings and only then imports and reloads.
 * The question promised that backup, so when it cannot be written nothing is imported.
 */
export async function importConfig(text: string, mode: ImportMode, services: ConfigFileServices): Promise<void> {
  const failed = (body: string) => services.notify(L("インポート失敗", "Import failed"), body);
  const document = readImportDocument(text);
  if (!document.ok) {
    failed(
      document.error === "not-json"
        ? L("JSON として読み込めませんでした", "Could not read it as JSON")
        : L("Ormavel の設定ファイルではありません", "Not an Ormavel settings file"),
    );
    return;
  }
  try {
    await services.commands("write_config_backup", { contents: buildExportDocument() });
  } catch {
    failed(
      L(
        "今の設定のバックアップを書き込めなかったため、読み込んでいません",
        "The backup of your current settings could not be written, so nothing was imported",
      ),
    );
    return;
  }
  applyImport(document.entries, mode);
  services.reload();
}
