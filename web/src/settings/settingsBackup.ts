// A backup of every stored preference shortly after the window starts and after each profile
// change. A change within the wait restarts it, so a burst of edits writes one backup.
import { useEffect } from "react";
import { invoke } from "../bridge";
import type { Commands } from "../notify/desktopNotice";
import type { ProfileStore } from "./settingsRecords";
import { buildExportDocument } from "./settingsTransfer";

export const BACKUP_DELAY_MS = 3_000;
const ignore = () => {};

export function useSettingsBackup(profileStore: ProfileStore, commands: Commands = invoke): void {
  useEffect(() => {
    const timer = setTimeout(() => {
      // A failed backup must not disturb the window; the next change tries again.
      commands("write_config_backup", { contents: buildExportDocument() }).catch(ignore);
    }, BACKUP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [profileStore, commands]);
}
