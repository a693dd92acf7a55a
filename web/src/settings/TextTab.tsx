// The Text tab: the app-wide and the profile's font size, the font, its weights and line height.
import { useEffect, useState } from "react";
import { invoke } from "../bridge";
import { useL } from "../i18n/LangProvider";
import { firstFamily, FONT_WEIGHTS, installedFamilies, installedFontValue, isCustomFont, recommendedFonts } from "./fontChoices";
import { Slider, Stepper } from "./settingsControls";
import { SettingsGroup, SettingsRow, Switch } from "./SettingsGroup";
import type { SettingsState } from "./useSettings";

/** The installed monospaced families; an error gives none. */
function useInstalledFonts(): string[] {
  const [fonts, setFonts] = useState<string[]>([]);
  useEffect(() => {
    let wanted = true;
    invoke<unknown>("list_monospace_fonts").then(
      (answer) => wanted && setFonts(installedFamilies(answer)),
      () => {},
    );
    return () => {
      wanted = false;
    };
  }, []);
  return fonts;
}

export function TextTab({ state }: { state: SettingsState }) {
  const { L, Lf, Lpair } = useL();
  const { settings, updateSettings, appPrefs } = state;
  const installed = useInstalledFonts();
  const ownSize = settings.fontSize !== null;
  const appSize = L("文字の大きさ（全体）", "Font size (app-wide)");
  const ownSwitch = L("このプロファイルだけ変える", "Use a different size for this profile");
  const profileSize = L("このプロファイルの大きさ", "Size for this profile");
  const font = L("フォント", "Font");
  const weight = L("文字の太さ", "Font weight");
  const bold = L("太字(Bold)の太さ", "Bold weight");
  const lineHeight = L("行間", "Line height");
  const weights = FONT_WEIGHTS.map(([value, ja, en]) => (
    <option key={value} value={value}>
      {Lpair([ja, en])}
    </option>
  ));

  return (
    <>
      <SettingsGroup
        footer={L(
          "文字の大きさはアプリ全体でひとつです。特定のプロファイルだけ変えたいときは、スイッチを入れてそのプロファイルの大きさを指定します（Ctrl+= / Ctrl+- でも変えられます）。",
          "The font size is one app-wide setting. To change it for a single profile, turn on the switch and set that profile's own size (Ctrl+= / Ctrl+- also change it).",
        )}
      >
        <SettingsRow label={appSize}>
          <Stepper L={L} label={appSize} unit="px" min={8} max={40} value={appPrefs.fontSize} onChange={(fontSize) => state.updateAppPrefs({ fontSize })} />
        </SettingsRow>
        <SettingsRow label={ownSwitch}>
          <Switch label={ownSwitch} checked={ownSize} onChange={(on) => updateSettings({ fontSize: on ? appPrefs.fontSize : null })} />
        </SettingsRow>
        {settings.fontSize !== null && (
          <SettingsRow label={profileSize}>
            <Stepper L={L} label={profileSize} unit="px" min={8} max={40} value={settings.fontSize} onChange={(fontSize) => updateSettings({ fontSize })} />
          </SettingsRow>
        )}
      </SettingsGroup>

      <section className="settings-group">
        <div className="settings-group-box">
          <SettingsRow label={font}>
            <select aria-label={font} value={settings.fontFamily} onChange={(e) => updateSettings({ fontFamily: e.target.value })}>
              {isCustomFont(settings.fontFamily, installed) && (
                <option value={settings.fontFamily}>{Lf("現在の設定（%@）", "Current (%@)", firstFamily(settings.fontFamily))}</option>
              )}
              <optgroup label={L("おすすめ", "Recommended")}>
                {recommendedFonts(installed).map((preset) => (
                  <option key={preset} value={preset}>
                    {firstFamily(preset)}
                  </option>
                ))}
              </optgroup>
              {installed.length > 0 && (
                <optgroup label={L("このコンピュータの等幅フォント", "Monospace fonts on this computer")}>
                  {installed.map((name) => (
                    <option key={name} value={installedFontValue(name)}>
                      {name}
                    </option>
                  ))}
                </optgroup>
              )}
            </select>
          </SettingsRow>
          <SettingsRow label={weight}>
            <select aria-label={weight} value={settings.fontWeight} onChange={(e) => updateSettings({ fontWeight: Number(e.target.value) })}>
              {weights}
            </select>
          </SettingsRow>
          <SettingsRow label={bold}>
            <select aria-label={bold} value={settings.fontWeightBold} onChange={(e) => updateSettings({ fontWeightBold: Number(e.target.value) })}>
              {weights}
            </select>
          </SettingsRow>
          <SettingsRow label={lineHeight}>
            <Slider label={lineHeight} min={1} max={2} step={0.05} value={settings.lineHeight} shown={settings.lineHeight.toFixed(2)} onChange={(v) => updateSettings({ lineHeight: v })} />
          </SettingsRow>
        </div>
        <p className="settings-group-footer settings-font-preview" style={{ fontFamily: settings.fontFamily }}>
          {L("プレビュー", "Preview")}:{" "}
          <span style={{ fontWeight: settings.fontWeight }}>The quick brown fox</span>{" "}
          <span style={{ fontWeight: settings.fontWeightBold }}>{L("太字 Bold 0123", "Bold text 0123")}</span> (){"{}"}[] =&gt;
        </p>
      </section>
    </>
  );
}
