import type { RefObject } from "react";
import { useL } from "../../i18n/LangProvider";
import { favoriteName, type Favorites } from "./favorites";
import { useFolderCheck } from "./folderCheck";
import { FolderWarning } from "./FolderWarning";
import { MenuPanel } from "./MenuPanel";

interface FavoritesMenuProps {
  anchor: RefObject<HTMLElement | null>;
  favorites: Favorites;
  /** The focused pane's folder, when known. */
  currentFolder: string | undefined;
  onOpen(path: string): void;
  onClose(): void;
}

/** The favourite folders, each opening a new tab there, and the form that adds one. */
export function FavoritesMenu({ anchor, favorites, currentFolder, onOpen, onClose }: FavoritesMenuProps) {
  const { L, Lf } = useL();
  const check = useFolderCheck(favorites.favPath);
  const add = () => favorites.addFavorite(favorites.favLabel, favorites.favPath);
  return (
    <MenuPanel anchor={anchor} className="favorites-menu" label={L("ディレクトリ", "Directories")} onClose={onClose}>
      <div className="menu-heading">{L("お気に入りのディレクトリ", "Favorite directories")}</div>
      {favorites.favorites.length === 0 && <div className="menu-empty">{L("まだ登録がありません", "No favorites yet")}</div>}
      {favorites.favorites.map((item) => (
        <div key={item.id} className="menu-row favorite-row">
          <span className="menu-row-name">
            {favoriteName(item)} <small className="favorite-path">{item.path}</small>
          </span>
          <button
            type="button"
            className="menu-button"
            title={L("このディレクトリで新規タブを開く", "Open a new tab in this directory")}
            onClick={() => {
              onOpen(item.path);
              onClose();
            }}
          >
            {L("開く", "Open")}
          </button>
          <button type="button" className="menu-button menu-remove" title={L("削除する", "Remove")} onClick={() => favorites.removeFavorite(item.id)}>
            ×
          </button>
        </div>
      ))}
      <div className="menu-heading">{L("新しく登録", "Add new")}</div>
      <input
        className="menu-field"
        value={favorites.favLabel}
        placeholder={L("名前（省略可）", "Name (optional)")}
        onChange={(event) => favorites.setFavLabel(event.target.value)}
      />
      <div className="menu-field-row">
        <input
          className="menu-field favorite-path-field"
          value={favorites.favPath}
          placeholder={L("パス（例: ~/dev/ormavel）", "Path (e.g. ~/dev/ormavel)")}
          onChange={(event) => favorites.setFavPath(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.nativeEvent.isComposing) add();
          }}
        />
        {currentFolder && (
          <button
            type="button"
            className="menu-button"
            title={Lf("現在地を入れる: %@", "Use current location: %@", currentFolder)}
            onClick={() => favorites.setFavPath(currentFolder)}
          >
            {L("現在地", "Current")}
          </button>
        )}
      </div>
      <FolderWarning check={check} />
      <button type="button" className="menu-button menu-wide" title={L("このディレクトリを登録する", "Add this directory")} onClick={add}>
        {L("登録", "Add")}
      </button>
    </MenuPanel>
  );
}
