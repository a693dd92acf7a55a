import { useSyncExternalStore } from "react";
import { notifySettingsStore, type NotifySettings } from "./notifySettings";

export function useNotifySettings(): [NotifySettings, (fields: Partial<NotifySettings>) => void] {
  const settings = useSyncExternalStore(notifySettingsStore.subscribe, notifySettingsStore.get);
  return [settings, notifySettingsStore.update];
}
