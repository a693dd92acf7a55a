import "../../styles/backgrounds.css";
import "./fileBrowser.css";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useL } from "../../i18n/LangProvider";
import { useEscapeKey } from "../../remote/useEscapeKey";
import { favoriteName, type Favorite } from "../titlebar/favorites";
import { breadcrumbsOf, childPath, listFolder, shownFolders, type FolderListing } from "./folderListing";

export interface FileBrowserProps {
  /** The focused pane's folder; "" lists the home folder. */
  initialPath: string;
  favorites: readonly Favorite[];
  onGoTo(path: string): void;
  onClose(): void;
}

/** Walks the folder tree and sends the active pane to a chosen folder. */
export function FileBrowser({ initialPath, favorites, onGoTo, onClose }: FileBrowserProps) {
  const { L } = useL();
  const [listing, setListing] = useState<FolderListing | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState("");
  const [filter, setFilter] = useState("");
  const searchRef = useRef<HTMLInputElement>(null);
  const loads = useRef(0);

  const load = (path: string) => {
    const load = ++loads.current;
    setLoading(true);
    setError("");
    setFilter("");
    listFolder(path)
      .then((next) => load === loads.current && setListing(next))
      .catch((failure: unknown) => load === loads.current && setError(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => load === loads.current && setLoading(false));
  };

  useEffect(() => load(initialPath), [initialPath]);
  useEffect(() => searchRef.current?.focus(), []);
  useEscapeKey(onClose, true);

  const folders = shownFolders(listing, filter);
  const files = filter.trim() ? [] : (listing?.entries ?? []).filter((entry) => !entry.isDir);
  const goAndClose = (path: string) => {
    onGoTo(path);
    onClose();
  };
  const onSearchKey = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing || !listing || folders.length === 0) return;
    event.preventDefault();
    goAndClose(childPath(listing, folders[0].name));
  };
  const title = L("フォルダを選んで移動", "Choose a folder to go to");

  return (
    <>
      <div className="split-menu-backdrop" onClick={onClose} />
      <div className="file-browser" role="dialog" aria-label={title}>
        <div className="file-browser-head">
          <span>{title}</span>
          <button type="button" className="stock-picker-close" aria-label={L("閉じる", "Close")} title={L("閉じる", "Close")} onClick={onClose}>
            ×
          </button>
        </div>
        <div className="file-browser-shortcuts">
          <button type="button" className="file-browser-chip" onClick={() => load("~")}>
            🏠 {L("ホーム", "Home")}
          </button>
          {favorites.map((favorite) => (
            <button key={favorite.id} type="button" className="file-browser-chip" title={favorite.path} onClick={() => load(favorite.path)}>
              ★ {favoriteName(favorite)}
            </button>
          ))}
        </div>
        <div className="file-browser-crumbs">
          <button type="button" className="file-browser-up" disabled={!listing?.parent} onClick={() => listing?.parent && load(listing.parent)}>
            {L("↑ 上へ", "↑ Up")}
          </button>
          <div className="file-browser-crumb-path">
            {listing &&
              breadcrumbsOf(listing.path).map((crumb, i) => (
                <span key={crumb.path}>
                  {i >= 2 && <span className="file-browser-sep">/</span>}
                  <button type="button" className="file-browser-crumb" onClick={() => load(crumb.path)}>
                    {crumb.name}
                  </button>
                </span>
              ))}
          </div>
        </div>
        <div className="file-browser-search">
          <input
            ref={searchRef}
            className="file-browser-search-input"
            placeholder={L("フォルダ名で検索", "Search folders")}
            value={filter}
            onChange={(event) => setFilter(event.target.value)}
            onKeyDown={onSearchKey}
          />
        </div>
        <div className="file-browser-body">
          {error && <div className="stock-picker-error">{error}</div>}
          {loading && <div className="file-browser-empty">{L("読み込み中…", "Loading…")}</div>}
          {!loading && !error && folders.length === 0 && (
            <div className="file-browser-empty">
              {filter.trim() ? L("一致するフォルダはありません", "No matching folders") : L("この中にフォルダはありません", "No folders here")}
            </div>
          )}
          {listing &&
            folders.map((entry) => (
              <button
                key={`d:${entry.name}`}
                type="button"
                className="file-browser-row file-browser-folder"
                onClick={() => load(childPath(listing, entry.name))}
                onDoubleClick={() => onGoTo(childPath(listing, entry.name))}
              >
                <span className="file-browser-icon">📁</span>
                <span className="file-browser-name">{entry.name}</span>
              </button>
            ))}
          {files.map((entry) => (
            <div key={`f:${entry.name}`} className="file-browser-row file-browser-file">
              <span className="file-browser-icon">📄</span>
              <span className="file-browser-name">{entry.name}</span>
            </div>
          ))}
        </div>
        <div className="file-browser-foot">
          <span className="file-browser-current" title={listing?.path}>
            {listing?.path}
          </span>
          <button type="button" className="file-browser-go" disabled={!listing} onClick={() => listing && goAndClose(listing.path)}>
            {L("ここに移動", "Go here")}
          </button>
        </div>
      </div>
    </>
  );
}
