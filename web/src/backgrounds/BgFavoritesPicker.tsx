// The favourite backgrounds, newest first; a click applies one.
import "../styles/backgrounds.css";
import { useL } from "../i18n/LangProvider";
import { shownBackground } from "../settings/backgroundStore";
import type { BgFavorite } from "./bgFavorites";
import { PickerFrame } from "./PickerFrame";

export interface BgFavoritesPickerProps {
  favorites: readonly BgFavorite[];
  onSelect(value: string): void;
  onRemove(id: string): void;
  onClose(): void;
}

export default function BgFavoritesPicker({ favorites, onSelect, onRemove, onClose }: BgFavoritesPickerProps) {
  const { L } = useL();
  const removeLabel = L("お気に入りから削除", "Remove from favorites");
  return (
    <PickerFrame
      label={L("お気に入りの背景から選択", "Choose from favorite backgrounds")}
      title={L("お気に入りの背景", "Favorite backgrounds")}
      onClose={onClose}
      footer={L(
        "クリックで背景に設定します。設定した背景は自動でお気に入りに追加されます。",
        "Click to set as the background. Backgrounds you set are added to favorites automatically.",
      )}
    >
      {favorites.length === 0 ? (
        <div className="stock-picker-empty">
          {L("お気に入りはまだありません。背景を設定すると自動でここに追加されます。", "No favorites yet. Setting a background adds it here automatically.")}
        </div>
      ) : (
        <div className="stock-picker-grid">
          {favorites.map((favorite) => (
            <div key={favorite.id} className="bg-fav-item">
              <button
                type="button"
                className="bg-fav-thumb"
                title={L("クリックでこの背景を適用", "Click to apply this background")}
                onClick={() => onSelect(favorite.dataUrl)}
              >
                <img src={shownBackground(favorite.dataUrl)} alt={L("お気に入り背景", "Favorite background")} loading="lazy" />
              </button>
              <button type="button" className="bg-fav-remove" aria-label={removeLabel} title={removeLabel} onClick={() => onRemove(favorite.id)}>
                ×
              </button>
            </div>
          ))}
        </div>
      )}
    </PickerFrame>
  );
}
