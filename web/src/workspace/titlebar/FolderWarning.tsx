import { useL } from "../../i18n/LangProvider";
import type { FolderCheck } from "./folderCheck";

/** The warning under a folder field: nothing while unknown, blank or fine. */
export function FolderWarning({ check }: { check: FolderCheck | undefined }) {
  const { L } = useL();
  if (check === undefined || check === "empty" || check === "ok") return null;
  const text =
    check === "notDirectory"
      ? L("そこにあるのはファイルです。フォルダを指定してください", "That path is a file. Please choose a folder.")
      : L("この場所は見つかりません。このままだとホームで開きます", "This location was not found. It will open your home folder instead.");
  return (
    <div className="folder-warning" role="alert">
      ⚠ {text}
    </div>
  );
}
