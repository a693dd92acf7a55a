// The window's copy of the profile store and the app preferences.
import { useCallback, useMemo, useRef, useState } from "react";
import { loadAppPrefs, saveAppPrefs } from "./appPrefs";
import * as profiles from "./profileStore";
import {
  DEFAULT_PROFILE_SETTINGS,
  type AppPrefs,
  type ProfileSettings,
  type ProfileStore,
} from "./settingsRecords";

export interface SettingsState {
  profileStore: ProfileStore;
  /** The active profile's settings. */
  settings: ProfileSettings;
  switchProfile(id: string): void;
  addProfile(copy: boolean): void;
  renameProfile(id: string, name: string): void;
  deleteProfile(id: string): void;
  reorderProfile(fromId: string, toId: string): void;
  updateSettings(patch: Partial<ProfileSettings>): void;
  updateProfileSettings(id: string, patch: Partial<ProfileSettings>): void;
  appPrefs: AppPrefs;
  updateAppPrefs(patch: Partial<AppPrefs>): void;
}

/** Profiles first: their migration may hand the app preferences their font size. */
function loadBoth() {
  const store = profiles.loadProfileStore();
  return { store, prefs: loadAppPrefs() };
}

/** Loads once per window; every change is written whole at once. */
export function useSettingsState(): SettingsState {
  const [initial] = useState(loadBoth);
  const [profileStore, setProfileStore] = useState(initial.store);
  const [appPrefs, setAppPrefs] = useState(initial.prefs);
  const storeRef = useRef(profileStore);
  const prefsRef = useRef(appPrefs);

  const change = useCallback((op: (store: ProfileStore) => ProfileStore) => {
    const next = op(storeRef.current);
    if (next === storeRef.current) return;
    storeRef.current = next;
    profiles.saveProfileStore(next);
    setProfileStore(next);
  }, []);

  const updateAppPrefs = useCallback((patch: Partial<AppPrefs>) => {
    const next = { ...prefsRef.current, ...patch };
    prefsRef.current = next;
    saveAppPrefs(next);
    setAppPrefs(next);
  }, []);

  const operations = useMemo(
    () => ({
      switchProfile: (id: string) => change((s) => profiles.switchProfile(s, id)),
      addProfile: (copy: boolean) => change((s) => profiles.addProfile(s, copy)),
      renameProfile: (id: string, name: string) => change((s) => profiles.renameProfile(s, id, name)),
      deleteProfile: (id: string) => change((s) => profiles.deleteProfile(s, id)),
      reorderProfile: (fromId: string, toId: string) => change((s) => profiles.reorderProfile(s, fromId, toId)),
      updateSettings: (patch: Partial<ProfileSettings>) =>
        change((s) => profiles.updateProfileSettings(s, s.activeId, patch)),
      updateProfileSettings: (id: string, patch: Partial<ProfileSettings>) =>
        change((s) => profiles.updateProfileSettings(s, id, patch)),
    }),
    [change],
  );

  const settings = profiles.activeProfile(profileStore)?.settings ?? DEFAULT_PROFILE_SETTINGS;
  return { profileStore, settings, appPrefs, updateAppPrefs, ...operations };
}
