// The Appearance tab: the app icon, the active profile's colours, background and dimming, and the
// per-folder backgrounds.
import { lazy, Suspense, useState } from "react";
import defaultIconUrl from "../../../resources/icons/ormavel.svg?url";
import phoenixIconUrl from "../../../resources/icons/ormavel-phoenix.svg?url";
import { invoke } from "../bridge";
import { useL } from "../i18n/LangProvider";
import { stockPhotoAsBackground } from "../backgrounds/BackgroundPickerHost";
import { bgFavoritesStore } from "../backgrounds/bgFavorites";
import { useDirBackgrounds } from "../backgrounds/dirBackgrounds";
import {
  BACKGROUND_QUALITY,
  BACKGROUND_SIDE,
  fileToBackgroundDataUrl,
  isSupportedImageType,
  urlToBackgroundDataUrl,
} from "../backgrounds/imageFunctions";
import { persistBackground, shownBackground } from "./backgroundStore";
import type { AppPrefs } from "./settingsRecords";
import { ColorInput, FileChooserButton, percent, Slider } from "./settingsControls";
import { Choice, SettingsGroup, SettingsRow } from "./SettingsGroup";
import { THEMES, themeOf } from "./themes";
import type { SettingsState } from "./useSettings";

const StockImagePicker = lazy(() => import("../backgrounds/StockImagePicker"));
const WallpaperStudio = lazy(() => import("../backgrounds/WallpaperStudio"));

const APP_ICONS: readonly (readonly [AppPrefs["appIcon"], string, string, string])[] = [
  ["default", "宇宙（既定）", "Space (default)", defaultIconUrl],
  ["phoenix", "火の鳥", "Phoenix", phoenixIconUrl],
];

export function AppearanceTab({ state }: { state: SettingsState }) {
  const { L, Lpair } = useL();
  const { settings, updateSettings, appPrefs } = state;
  const [status, setStatus] = useState("");
  const [open, setOpen] = useState<"stock" | "studio" | null>(null);
  const dirBackgrounds = useDirBackgrounds();
  const themeBackground = themeOf(settings.themeName).background || "#0b0e14";
  const theme = L("配色", "Theme");
  const colour = L("背景色", "Background color");
  const opacity = L("不透明度", "Opacity");
  const dim = L("背景の暗さ", "Background dim");
  const inactive = L("非アクティブを暗く", "Dim inactive panes");

  const chooseAppIcon = (appIcon: AppPrefs["appIcon"]) => {
    state.updateAppPrefs({ appIcon });
    invoke("set_app_icon", { kind: appIcon }).catch(() => {});
  };

  const setBackground = async (dataUrl: string) => {
    updateSettings({ backgroundImage: await persistBackground(dataUrl) });
    setStatus(L("背景画像を設定しました。不透明度を下げると透けて見えます", "Background image set. Lower the opacity to let it show through."));
  };
  const setImageFrom = async (file: File) => {
    setStatus(L("読み込み中…", "Loading…"));
    try {
      await setBackground(await fileToBackgroundDataUrl(file, BACKGROUND_SIDE, BACKGROUND_QUALITY));
    } catch {
      setStatus(L("画像の読み込みに失敗しました", "Failed to load the image"));
    }
  };
  const chooseFile = (file: File) => {
    if (!isSupportedImageType(file.type)) {
      setStatus(L("対応形式: PNG / JPEG / GIF / WebP（HEIC は非対応）", "Supported: PNG / JPEG / GIF / WebP (HEIC not supported)"));
      return;
    }
    void setImageFrom(file);
  };
  const addFavorite = (dataUrl: string) => bgFavoritesStore().add(dataUrl);
  const shownImage = shownBackground(settings.backgroundImage);
  const profileName = state.profileStore.profiles.find((p) => p.id === state.profileStore.activeId)?.name ?? "";

  return (
    <>
      <SettingsGroup
        footer={L(
          "選び直すと、タスクバー（ドック）とアプリ切り替え画面のアイコンがすぐ変わります。ファイルマネージャーに出るアイコンは変わりません。",
          "Changing this updates the icon in the taskbar or dock and the app switcher right away. The icon in the file manager stays as it is.",
        )}
      >
        <SettingsRow label={L("アプリのアイコン", "App icon")}>
          <span className="settings-app-icons" role="radiogroup" aria-label={L("アプリのアイコン", "App icon")}>
            {APP_ICONS.map(([kind, ja, en, image]) => (
              <button
                key={kind}
                type="button"
                role="radio"
                aria-checked={appPrefs.appIcon === kind}
                data-app-icon={kind}
                className={appPrefs.appIcon === kind ? "settings-app-icon chosen" : "settings-app-icon"}
                onClick={() => chooseAppIcon(kind)}
              >
                <img className="settings-app-icon-image" src={image} width={64} height={64} alt="" draggable={false} />
                <span>{Lpair([ja, en])}</span>
              </button>
            ))}
          </span>
        </SettingsRow>
      </SettingsGroup>

      <SettingsGroup title={L("配色", "Colors")}>
        <SettingsRow label={theme}>
          <Choice
            label={theme}
            value={settings.themeName}
            options={THEMES.map(([name]) => [name, name] as const)}
            onChange={(themeName) => updateSettings({ themeName })}
          />
        </SettingsRow>
        <SettingsRow label={colour}>
          <ColorInput
            label={colour}
            value={settings.backgroundColor}
            fallback={themeBackground}
            onChange={(backgroundColor) => updateSettings({ backgroundColor })}
          />
          {settings.backgroundColor !== "" && (
            <button type="button" onClick={() => updateSettings({ backgroundColor: "" })}>
              {L("テーマ既定に戻す", "Reset to theme default")}
            </button>
          )}
        </SettingsRow>
      </SettingsGroup>

      <SettingsGroup title={L("背景", "Background")} footer={status || undefined}>
        <SettingsRow label={opacity}>
          <Slider label={opacity} min={0} max={1} step={0.02} value={settings.opacity} shown={percent(settings.opacity)} onChange={(v) => updateSettings({ opacity: v })} />
        </SettingsRow>
        <SettingsRow label={L("背景画像", "Background image")}>
          <FileChooserButton
            label={L("画像を選ぶ", "Choose image")}
            accept="image/*"
            className="settings-background-chooser"
            onFile={chooseFile}
          />
          <button type="button" onClick={() => setOpen("stock")}>
            {L("フリー素材を使う", "Use stock photos")}
          </button>
          <button type="button" onClick={() => setOpen("studio")}>
            {L("壁紙スタジオ", "Wallpaper Studio")}
          </button>
          {settings.backgroundImage !== "" && (
            <button
              type="button"
              onClick={() => {
                updateSettings({ backgroundImage: "" });
                setStatus(L("背景画像を解除しました", "Background image removed"));
              }}
            >
              {L("クリア", "Clear")}
            </button>
          )}
        </SettingsRow>
        {shownImage !== "" && (
          <>
            <SettingsRow label={L("プレビュー", "Preview")}>
              <span
                className="settings-background-preview"
                role="img"
                aria-label={L("設定中の背景画像", "Current background image")}
                style={{ backgroundImage: `url("${shownImage}")` }}
              >
                <span style={{ opacity: settings.backgroundDim }} />
              </span>
            </SettingsRow>
            <SettingsRow label={dim}>
              <Slider label={dim} min={0} max={0.85} step={0.02} value={settings.backgroundDim} shown={percent(settings.backgroundDim)} onChange={(v) => updateSettings({ backgroundDim: v })} />
            </SettingsRow>
          </>
        )}
      </SettingsGroup>

      <SettingsGroup
        title={L("ディレクトリ別の背景", "Per-directory backgrounds")}
        footer={L(
          "ターミナルを右クリックして設定した、ディレクトリごとの背景です。そのディレクトリにいるときだけ効き（配下には効きません）、プロファイルの背景より優先されます。",
          "Backgrounds set by right-clicking the terminal. Each applies only while you are in that exact directory (not its subdirectories), and takes priority over the profile background.",
        )}
      >
        {dirBackgrounds.items.length === 0 ? (
          <div className="settings-row">{L("設定されていません", "None set")}</div>
        ) : (
          dirBackgrounds.items.map((item) => (
            <div key={item.id} className="settings-row settings-dir-background">
              <img className="settings-dir-thumb" src={shownBackground(item.backgroundImage)} alt="" />
              <span className="settings-dir-path">{item.dir}</span>
              <button type="button" onClick={() => dirBackgrounds.store.remove(item.id)}>
                {L("クリア", "Clear")}
              </button>
            </div>
          ))
        )}
      </SettingsGroup>

      <SettingsGroup
        title={L("ペイン", "Panes")}
        footer={L("分割時、フォーカスしていないペインをこの濃さで暗くします（0% で無効）。", "When split, dim panes that are not focused by this amount (0% = off).")}
      >
        <SettingsRow label={inactive}>
          <Slider label={inactive} min={0} max={0.7} step={0.05} value={settings.inactiveDim} shown={percent(settings.inactiveDim)} onChange={(v) => updateSettings({ inactiveDim: v })} />
        </SettingsRow>
      </SettingsGroup>
      <Suspense fallback={null}>
        {open === "stock" && (
          <StockImagePicker
            onSelect={(dataUrl) => {
              setOpen(null);
              urlToBackgroundDataUrl(dataUrl, BACKGROUND_SIDE, BACKGROUND_QUALITY).then(setBackground, () =>
                setStatus(L("画像の読み込みに失敗しました", "Failed to load the image")),
              );
            }}
            onAddFavorite={async (photo) => addFavorite(await stockPhotoAsBackground(photo))}
            onClose={() => setOpen(null)}
          />
        )}
        {open === "studio" && (
          <WallpaperStudio
            settings={settings}
            profileName={profileName}
            appPrefs={appPrefs}
            onApply={(dataUrl) => void setBackground(dataUrl)}
            onAddFavorite={addFavorite}
            onClose={() => setOpen(null)}
          />
        )}
      </Suspense>
    </>
  );
}
