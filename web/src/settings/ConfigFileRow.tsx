// The settings dialog's footer: export, open the backups folder, import from a JSON file.
import { useState } from "react";
import { createPortal } from "react-dom";
import { useL } from "../i18n/LangProvider";
import { ConfirmDialog } from "../workspace/dialogs/ConfirmDialog";
import {
  configFileServices,
  exportConfig,
  importConfig,
  notifyReadFailed,
  openBackupFolder,
  type ConfigFileServices,
  type ImportMode,
} from "./configFile";
import { FileChooserButton } from "./settingsControls";

export function ConfigFileRow({ services = configFileServices }: { services?: ConfigFileServices }) {
  const { L } = useL();
  const [pending, setPending] = useState<string | null>(null);

  const readChosen = async (file: File) => {
    try {
      setPending(await file.text());
    } catch {
      notifyReadFailed(services);
    }
  };
  const run = (mode: ImportMode) => {
    const text = pending;
    setPending(null);
    if (text !== null) void importConfig(text, mode, services);
  };

  return (
    <footer className="settings-footer">
      <span className="settings-row-label">{L("設定ファイル", "Config file")}</span>
      <span className="settings-footer-buttons">
        <button type="button" onClick={() => void exportConfig(services)}>
          {L("エクスポート", "Export")}
        </button>
        <button
          type="button"
          title={L(
            "設定変更のたびに自動保存される世代バックアップのフォルダを開く",
            "Open the folder of generational backups saved on every settings change",
          )}
          onClick={() => void openBackupFolder(services)}
        >
          {L("自動バックアップ", "Auto backup")}
        </button>
        <FileChooserButton
          label={L("インポート", "Import")}
          accept="application/json,.json"
          className="settings-config-chooser"
          onFile={(file) => void readChosen(file)}
        />
      </span>
      {pending !== null &&
        createPortal(
          <ConfirmDialog
            title={L("設定をインポートしますか？", "Import settings?")}
            message={[
              L(
                "読み込み方を選んでください。どちらも、読み込む前の設定を自動バックアップに保存してから、アプリを再読み込みします。",
                "Choose how to import. Either way, your current settings are saved to the automatic backups first, and the app reloads.",
              ),
              L(
                "追加：現在の設定はそのまま残し、ファイルにしかないプロファイル・お気に入り・背景などを追加します。",
                "Add: keeps your current settings and adds the profiles, favorites, backgrounds, and other items that only exist in the file.",
              ),
              L(
                "上書き：現在の設定（プロファイル・キー・外観・お気に入り・配置など）をすべて、ファイルの内容に置き換えます。",
                "Replace: replaces all current settings (profiles, keys, appearance, favorites, layouts, and more) with the contents of the file.",
              ),
            ].join("\n\n")}
            confirmLabel={L("追加", "Add")}
            cancelLabel={L("キャンセル", "Cancel")}
            second={{ label: L("上書き", "Replace"), action: () => run("replace") }}
            danger={false}
            onConfirm={() => run("merge")}
            onCancel={() => setPending(null)}
          />,
          document.body,
        )}
    </footer>
  );
}
