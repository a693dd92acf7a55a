import type { RefObject } from "react";
import { L } from "../../i18n/language";
import { useL } from "../../i18n/LangProvider";
import type { Profile } from "../../settings/settingsRecords";
import { LAYOUT_PRESETS, type LayoutPreset, type SplitDir } from "../layoutTree";
import { MenuPanel } from "./MenuPanel";
import { shownProfileName } from "../../settings/profileStore";

/** The name a layout preset is shown with. */
export function presetLabel(id: string): string {
  switch (id) {
    case "cols2":
      return L("水平2つ", "2 side by side");
    case "rows2":
      return L("上下2つ", "2 stacked");
    case "grid4":
      return L("上下水平4つ", "4 in a grid");
    case "cols4":
      return L("水平4つ", "4 side by side");
    case "grid8":
      return L("上下水平8つ", "8 in a grid");
    default:
      return id;
  }
}

function PresetFigure({ preset }: { preset: LayoutPreset }) {
  const style = { gridTemplateColumns: `repeat(${preset.cols}, 1fr)`, gridTemplateRows: `repeat(${preset.rows}, 1fr)` };
  return (
    <span className="preset-figure" style={style} aria-hidden="true">
      {Array.from({ length: preset.cols * preset.rows }, (_, i) => (
        <span key={i} />
      ))}
    </span>
  );
}

interface SplitMenuProps {
  anchor: RefObject<HTMLElement | null>;
  profiles: readonly Profile[];
  onPreset(presetId: string): void;
  onSplit(dir: SplitDir, profileId: string): void;
  onClose(): void;
}

/** Layout presets for the active tab, and splitting the focused pane with a chosen profile. */
export function SplitMenu({ anchor, profiles, onPreset, onSplit, onClose }: SplitMenuProps) {
  const { L } = useL();
  const act = (run: () => void) => () => {
    run();
    onClose();
  };
  return (
    <MenuPanel anchor={anchor} className="split-menu" label={L("分割", "Split")} onClose={onClose}>
      <div className="menu-heading">{L("並べ方を選ぶ", "Pick a layout")}</div>
      <div className="preset-grid">
        {LAYOUT_PRESETS.map((preset) => (
          <button key={preset.id} type="button" className="menu-button preset-button" onClick={act(() => onPreset(preset.id))}>
            <PresetFigure preset={preset} />
            {presetLabel(preset.id)}
          </button>
        ))}
      </div>
      <div className="menu-heading">{L("1枚ずつ分割する", "Split one at a time")}</div>
      {profiles.map((profile) => (
        <div key={profile.id} className="menu-row">
          <span className="menu-row-name">{shownProfileName(profile.name)}</span>
          <button type="button" className="menu-button" title={L("右に分割", "Split right")} onClick={act(() => onSplit("row", profile.id))}>
            → {L("右", "Right")}
          </button>
          <button type="button" className="menu-button" title={L("下に分割", "Split down")} onClick={act(() => onSplit("col", profile.id))}>
            ↓ {L("下", "Down")}
          </button>
        </div>
      ))}
    </MenuPanel>
  );
}
