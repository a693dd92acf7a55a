// What the workspace needs for backgrounds: each pane's background, the pane menu's state, and the
// start-up effects of the stores.
import { useEffect, useRef } from "react";
import type { SettingsState } from "../settings/useSettings";
import type { BackgroundPickerHostProps } from "./BackgroundPickerHost";
import { bgFavoritesStore } from "./bgFavorites";
import { useDirBackgrounds } from "./dirBackgrounds";
import { useBackgroundPicker } from "./useBackgroundPicker";

export interface WorkspaceBackgroundsInput {
  settings: SettingsState;
  paneCwds: ReadonlyMap<number, string>;
  paneProfileId(paneId: number): string;
  paneSettingsOf: BackgroundPickerHostProps["paneSettingsOf"];
  openAppearanceSettings(): void;
  restoreFocus(): void;
}

export function useWorkspaceBackgrounds(input: WorkspaceBackgroundsInput) {
  const { settings, paneCwds } = input;
  const dirBg = useDirBackgrounds();
  const bg = useBackgroundPicker();

  // Once per page: a page without favourites starts with the backgrounds already in use.
  const seeded = useRef(false);
  useEffect(() => {
    if (seeded.current) return;
    seeded.current = true;
    bgFavoritesStore().seedFromExisting([
      ...settings.profileStore.profiles.map((profile) => profile.settings.backgroundImage),
      ...dirBg.items.map((item) => item.backgroundImage),
    ]);
  }, [settings.profileStore.profiles, dirBg.items]);

  useEffect(() => {
    void dirBg.store.resolveCwds([...paneCwds.values()]);
  }, [paneCwds, dirBg.store]);

  return {
    paneBackground: (paneId: number, profileBackground: string) =>
      dirBg.store.match(paneCwds.get(paneId) ?? "")?.backgroundImage ?? profileBackground,
    openMenu: (paneId: number, x: number, y: number) => bg.setMenu({ paneId, x, y }),
    host: {
      bg,
      paneCwds,
      paneProfileId: input.paneProfileId,
      paneSettingsOf: input.paneSettingsOf,
      updateProfileSettings: settings.updateProfileSettings,
      onOpenSettings: input.openAppearanceSettings,
      restoreFocus: input.restoreFocus,
    } satisfies BackgroundPickerHostProps,
  };
}
