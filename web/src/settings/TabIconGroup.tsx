// The Profiles tab's tab-icon group: the icon itself, emoji, line icons, chips and badge colours.
import { useState } from "react";
import { useL } from "../i18n/LangProvider";
import { BADGE_COLORS, CHIP_PRESETS, EMOJI_CHOICES, withBadgeColor, withChipText, withLineIcon } from "./iconEditing";
import { IMAGE_TYPES, scaledDataUrl } from "./imageData";
import { FileChooserButton } from "./settingsControls";
import { SettingsGroup, SettingsRow } from "./SettingsGroup";
import { TabIcon } from "./TabIcon";
import { buildChipIcon, buildLucideIcon, ICON_NAMES, parseTabIcon } from "./tabIcon";

export function TabIconGroup({ icon, setIcon }: { icon: string; setIcon(icon: string): void }) {
  const { L } = useL();
  // A blanked chip field changes nothing, yet shows what is typed until it loses the focus.
  const [typedChip, setTypedChip] = useState<string | null>(null);
  const spec = parseTabIcon(icon);
  const drawn = spec.kind === "image" || spec.kind === "lucide" || spec.kind === "chip";
  const label = L("タブのアイコン", "Tab icon");
  const chipText = L("チップの文字", "Chip text");

  const chooseImage = async (file: File) => {
    if (!IMAGE_TYPES.has(file.type)) return;
    try {
      setIcon(await scaledDataUrl(file, 64, 64, "image/png"));
    } catch {
      // an icon that cannot be made leaves the icon as it was
    }
  };
  const currentColor = spec.kind === "lucide" ? (spec.color ?? "") : spec.kind === "chip" ? spec.color : null;
  const swatches = spec.kind === "chip" ? BADGE_COLORS.slice(1) : BADGE_COLORS;

  return (
    <SettingsGroup
      footer={L(
        "開発プロジェクトの見分けに。絵文字を選ぶ・入力するか、独自の画像をアップロードできます。",
        "To tell projects apart. Pick or type an emoji, or upload your own image.",
      )}
    >
      <SettingsRow label={label}>
        {drawn ? (
          <span className="settings-icon-preview" data-testid="tab-icon-preview">
            <TabIcon icon={icon} size={18} />
          </span>
        ) : (
          <input
            type="text"
            className="settings-icon-text"
            aria-label={label}
            maxLength={8}
            placeholder="🙂"
            value={icon}
            onChange={(e) => setIcon(e.target.value)}
          />
        )}
        <FileChooserButton
          label={L("画像を選ぶ", "Choose image")}
          accept="image/png,image/jpeg,image/gif,image/webp,image/bmp"
          className="settings-icon-chooser"
          onFile={(file) => void chooseImage(file)}
        />
        <button type="button" onClick={() => setIcon("")}>
          {L("なし", "None")}
        </button>
      </SettingsRow>
      <div className="settings-icon-choices" role="group" aria-label="emoji">
        {EMOJI_CHOICES.map((emoji) => (
          <button key={emoji} type="button" className={icon === emoji ? "settings-icon-choice chosen" : "settings-icon-choice"} onClick={() => setIcon(emoji)}>
            {emoji}
          </button>
        ))}
      </div>
      <div className="settings-icon-choices" role="group" aria-label="icons">
        {ICON_NAMES.map((name) => {
          const chosen = spec.kind === "lucide" && spec.name === name;
          return (
            <button
              key={name}
              type="button"
              title={name}
              data-icon={name}
              className={chosen ? "settings-icon-choice chosen" : "settings-icon-choice"}
              style={chosen && spec.color ? { color: spec.color } : undefined}
              onClick={() => setIcon(withLineIcon(icon, name))}
            >
              <TabIcon icon={buildLucideIcon(name)} size={16} />
            </button>
          );
        })}
      </div>
      <div className="settings-icon-choices" role="group" aria-label="chips">
        {CHIP_PRESETS.map(([text, color]) => (
          <button key={text} type="button" data-chip={text} className="settings-icon-choice" onClick={() => setIcon(buildChipIcon(text, color))}>
            <TabIcon icon={buildChipIcon(text, color)} size={16} />
          </button>
        ))}
      </div>
      {spec.kind === "chip" && (
        <SettingsRow label={chipText}>
          <input
            type="text"
            aria-label={chipText}
            maxLength={3}
            value={typedChip ?? spec.text}
            onBlur={() => setTypedChip(null)}
            onChange={(e) => {
              setTypedChip(e.target.value.replaceAll(":", ""));
              setIcon(withChipText(icon, e.target.value));
            }}
          />
        </SettingsRow>
      )}
      {currentColor !== null && (
        <SettingsRow label={L("アイコンの色", "Icon color")}>
          <span className="settings-swatches">
            {swatches.map((color) => (
              <button
                key={color || "auto"}
                type="button"
                data-color={color}
                className={color === currentColor ? "settings-swatch chosen" : "settings-swatch"}
                style={color ? { background: color } : undefined}
                title={color ? color : L("自動（タブの文字色）", "Auto (tab text color)")}
                aria-label={color ? color : L("自動（タブの文字色）", "Auto (tab text color)")}
                onClick={() => setIcon(withBadgeColor(icon, color))}
              />
            ))}
          </span>
        </SettingsRow>
      )}
    </SettingsGroup>
  );
}
