// The pane menu and the pickers behind it, rendered once by the workspace.
import { lazy, Suspense, useEffect, useRef } from "react";
import { invoke } from "../bridge";
import type { ProfileSettings } from "../settings/settingsRecords";
import { useBgFavorites } from "./bgFavorites";
import { useDirBackgrounds } from "./dirBackgrounds";
import { BACKGROUND_QUALITY, BACKGROUND_SIDE, urlToBackgroundDataUrl } from "./imageFunctions";
import { PaneContextMenu } from "./PaneContextMenu";
import type { StockImage } from "./stockPhotos";
import type { BackgroundPicker } from "./useBackgroundPicker";

const StockImagePicker = lazy(() => import("./StockImagePicker"));
const BgFavoritesPicker = lazy(() => import("./BgFavoritesPicker"));

export interface BackgroundPickerHostProps {
  bg: BackgroundPicker;
  paneCwds: ReadonlyMap<number, string>;
  paneProfileId(paneId: number): string;
  paneSettingsOf(paneId: number): ProfileSettings;
  updateProfileSettings(id: string, patch: Partial<ProfileSettings>): void;
  onOpenSettings(): void;
  /** Gives the keyboard back to the active pane. */
  restoreFocus(): void;
}

/** A stock photo as a favourite: fetched through the core, scaled like any background. */
export async function stockPhotoAsBackground(photo: StockImage, quality = BACKGROUND_QUALITY): Promise<string> {
  const dataUrl = await invoke<string>("stock_fetch_image", { url: photo.full });
  return urlToBackgroundDataUrl(dataUrl, BACKGROUND_SIDE, quality);
}

export function BackgroundPickerHost({ bg, paneCwds, paneProfileId, paneSettingsOf, updateProfileSettings, onOpenSettings, restoreFocus }: BackgroundPickerHostProps) {
  const dirBg = useDirBackgrounds().store;
  const favorites = useBgFavorites();
  const menu = bg.menu;

  // When the last of the menu and the pickers closes, the keyboard goes back to the pane.
  const anyOpen = menu !== null || bg.stockOpen || bg.favOpen;
  const wasOpen = useRef(false);
  useEffect(() => {
    if (wasOpen.current && !anyOpen) restoreFocus();
    wasOpen.current = anyOpen;
  }, [anyOpen, restoreFocus]);

  const paneMenu = () => {
    if (!menu) return null;
    const cwd = paneCwds.get(menu.paneId) ?? "";
    const profileId = paneProfileId(menu.paneId);
    const profileBackground = paneSettingsOf(menu.paneId).backgroundImage;
    const dirBackground = dirBg.match(cwd);
    const current = dirBackground?.backgroundImage ?? profileBackground;
    const toFolder = (value: string) => dirBg.set(cwd, value);
    const toProfile = (value: string) => updateProfileSettings(profileId, { backgroundImage: value });
    return (
      <PaneContextMenu
        x={menu.x}
        y={menu.y}
        cwd={cwd}
        hasDirBackground={dirBackground !== undefined}
        hasProfileBackground={profileBackground !== ""}
        hasFavorites={favorites.items.length > 0}
        hasCurrentBackground={current !== ""}
        onSetDirBackground={() => cwd && bg.pickImage(toFolder)}
        onSetDirBackgroundStock={() => cwd && bg.pickStock(toFolder)}
        onSetDirBackgroundFavorite={() => cwd && bg.pickFavorite(toFolder)}
        onClearDirBackground={() => dirBackground && dirBg.remove(dirBackground.id)}
        onPickProfileImage={() => bg.pickImage(toProfile)}
        onPickProfileStock={() => bg.pickStock(toProfile)}
        onPickProfileFavorite={() => bg.pickFavorite(toProfile)}
        onClearProfileBackground={() => toProfile("")}
        onAddCurrentToFavorites={() => current && void favorites.store.add(current)}
        onOpenSettings={onOpenSettings}
        onClose={() => bg.setMenu(null)}
      />
    );
  };

  return (
    <>
      <input
        ref={bg.fileRef}
        type="file"
        accept="image/*"
        style={{ display: "none" }}
        data-testid="background-file-input"
        onChange={(event) => {
          const input = event.currentTarget;
          void bg.onFileChange(input.files?.[0]);
          input.value = "";
        }}
      />
      {paneMenu()}
      <Suspense fallback={null}>
        {bg.stockOpen && (
          <StockImagePicker
            onSelect={(dataUrl) => void bg.onStockSelect(dataUrl)}
            onAddFavorite={async (photo) => favorites.store.add(await stockPhotoAsBackground(photo))}
            onClose={() => bg.setStockOpen(false)}
          />
        )}
        {bg.favOpen && (
          <BgFavoritesPicker
            favorites={favorites.items}
            onSelect={(value) => void bg.onFavoriteSelect(value)}
            onRemove={(id) => favorites.store.remove(id)}
            onClose={() => bg.setFavOpen(false)}
          />
        )}
      </Suspense>
    </>
  );
}
