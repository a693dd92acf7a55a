// The pane context menu: the background of the pane's folder or of its profile, favourites, settings.
import { useEffect } from "react";
import "../styles/backgrounds.css";
import { useL } from "../i18n/LangProvider";

export interface PaneMenuState {
  cwd: string;
  hasDirBackground: boolean;
  hasProfileBackground: boolean;
  hasFavorites: boolean;
  hasCurrentBackground: boolean;
}

export interface PaneMenuActions {
  onSetDirBackground(): void;
  onSetDirBackgroundStock(): void;
  onSetDirBackgroundFavorite(): void;
  onClearDirBackground(): void;
  onPickProfileImage(): void;
  onPickProfileStock(): void;
  onPickProfileFavorite(): void;
  onClearProfileBackground(): void;
  onAddCurrentToFavorites(): void;
  onOpenSettings(): void;
}

export type MenuEntry =
  | { kind: "head"; text: string; title?: string }
  | { kind: "sep" }
  | { kind: "item"; text: string; action: keyof PaneMenuActions };

type Lf = (japanese: string, english: string) => string;

/** The menu's rows, top to bottom, for a pane in the given state. */
export function menuEntries(state: PaneMenuState, L: Lf): MenuEntry[] {
  const fromFile = L("画像ファイルから設定…", "From an image file…");
  const fromStock = L("フリー素材から選ぶ…", "From stock photos…");
  const fromFavorite = L("お気に入りから設定…", "From favorites…");
  const clear = L("背景を解除", "Clear background");
  const entries: MenuEntry[] = [];
  if (state.cwd) {
    entries.push(
      { kind: "head", text: L("このディレクトリの背景（%@）", "Background for this directory (%@)").replace("%@", state.cwd), title: state.cwd },
      { kind: "item", text: fromFile, action: "onSetDirBackground" },
      { kind: "item", text: fromStock, action: "onSetDirBackgroundStock" },
    );
    if (state.hasFavorites) entries.push({ kind: "item", text: fromFavorite, action: "onSetDirBackgroundFavorite" });
    if (state.hasDirBackground) entries.push({ kind: "item", text: clear, action: "onClearDirBackground" });
    entries.push({ kind: "sep" });
  }
  entries.push(
    { kind: "head", text: L("プロファイル全体の背景", "Background for the whole profile") },
    { kind: "item", text: fromFile, action: "onPickProfileImage" },
    { kind: "item", text: fromStock, action: "onPickProfileStock" },
  );
  if (state.hasFavorites) entries.push({ kind: "item", text: fromFavorite, action: "onPickProfileFavorite" });
  if (state.hasProfileBackground) entries.push({ kind: "item", text: clear, action: "onClearProfileBackground" });
  if (state.hasCurrentBackground) {
    entries.push({ kind: "sep" }, { kind: "item", text: L("★ 今の背景をお気に入りに追加", "★ Add current background to favorites"), action: "onAddCurrentToFavorites" });
  }
  entries.push({ kind: "sep" }, { kind: "item", text: L("外観設定を開く…", "Open appearance settings…"), action: "onOpenSettings" });
  return entries;
}

export interface PaneContextMenuProps extends PaneMenuState, PaneMenuActions {
  x: number;
  y: number;
  onClose(): void;
}

export function PaneContextMenu(props: PaneContextMenuProps) {
  const { L } = useL();
  const close = (event: React.MouseEvent) => {
    event.preventDefault();
    props.onClose();
  };
  const { onClose } = props;
  // Escape closes the menu as any menu closes; it does not reach the shell behind it.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      onClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [onClose]);
  return (
    <>
      <div className="split-menu-backdrop" onClick={close} onContextMenu={close} />
      <div className="pane-context-menu" role="menu" style={{ left: props.x, top: props.y }} onContextMenu={(e) => e.preventDefault()}>
        {menuEntries(props, L).map((entry, index) => {
          if (entry.kind === "sep") return <div key={index} className="pane-context-sep" role="separator" />;
          if (entry.kind === "head")
            return (
              <div key={index} className="pane-context-head" title={entry.title}>
                {entry.text}
              </div>
            );
          return (
            <button
              key={index}
              type="button"
              role="menuitem"
              className="pane-context-item"
              onClick={() => {
                props[entry.action]();
                props.onClose();
              }}
            >
              {entry.text}
            </button>
          );
        })}
      </div>
    </>
  );
}
