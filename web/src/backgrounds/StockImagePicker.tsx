// Searches the stock-photo services through the core, shows the photos, and hands the chosen one on.
import "../styles/backgrounds.css";
import { useState } from "react";
import { invoke } from "../bridge";
import { useL } from "../i18n/LangProvider";
import type { Commands } from "../notify/desktopNotice";
import { PickerFrame } from "./PickerFrame";
import { isStockImageUrl, POPULAR_WORDS, RESOLUTION_FILTERS, stockImagesOf, type StockImage } from "./stockPhotos";

export interface StockImagePickerProps {
  onSelect(dataUrl: string): void;
  onAddFavorite(photo: StockImage): Promise<void>;
  onClose(): void;
  commands?: Commands;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export default function StockImagePicker({ onSelect, onAddFavorite, onClose, commands = invoke }: StockImagePickerProps) {
  const { L, Lpair } = useL();
  const [input, setInput] = useState("");
  const [minWidth, setMinWidth] = useState(1920);
  const [results, setResults] = useState<StockImage[]>([]);
  const [searched, setSearched] = useState(false);
  const [searching, setSearching] = useState(false);
  const [fetching, setFetching] = useState<string | null>(null);
  const [added, setAdded] = useState<ReadonlySet<string>>(new Set());
  const [adding, setAdding] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const search = async (query: string, width: number) => {
    setSearching(true);
    setError(null);
    try {
      setResults(stockImagesOf(await commands("stock_search", { query, minWidth: width })));
      setSearched(true);
    } catch (failure) {
      setError(messageOf(failure));
      setResults([]);
    } finally {
      setSearching(false);
    }
  };

  const choose = async (photo: StockImage) => {
    if (fetching !== null) return;
    setFetching(photo.id);
    setError(null);
    try {
      const dataUrl = await commands("stock_fetch_image", { url: photo.full });
      if (typeof dataUrl !== "string") throw new Error(L("画像の読み込みに失敗しました", "Failed to load the image"));
      onSelect(dataUrl);
    } catch (failure) {
      setError(messageOf(failure));
      setFetching(null);
    }
  };

  const star = async (photo: StockImage) => {
    if (adding !== null || added.has(photo.id)) return;
    setAdding(photo.id);
    setError(null);
    try {
      await onAddFavorite(photo);
      setAdded((ids) => new Set(ids).add(photo.id));
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setAdding(null);
    }
  };

  const form = (
    <>
      <form
        className="stock-picker-form"
        onSubmit={(event) => {
          event.preventDefault();
          const query = input.trim();
          if (query && !searching) void search(query, minWidth);
        }}
      >
        <input
          autoFocus
          value={input}
          placeholder={L("キーワード（例: space, night sky, forest）", "Keyword (e.g. space, night sky, forest)")}
          onChange={(event) => setInput(event.target.value)}
        />
        <select
          title={L("解像度フィルタ（横幅の下限）", "Resolution filter (minimum width)")}
          value={minWidth}
          onChange={(event) => {
            const width = Number(event.target.value);
            setMinWidth(width);
            if (input.trim()) void search(input.trim(), width);
          }}
        >
          {RESOLUTION_FILTERS.map(([value, ja, en]) => (
            <option key={value} value={value}>
              {Lpair([ja, en])}
            </option>
          ))}
        </select>
        <button type="submit" disabled={searching || input.trim() === ""}>
          {searching ? L("検索中…", "Searching…") : L("検索", "Search")}
        </button>
      </form>
      <div className="stock-picker-chips">
        {POPULAR_WORDS.map((word) => (
          <button
            key={word}
            type="button"
            className={input.trim() === word ? "stock-picker-chip active" : "stock-picker-chip"}
            onClick={() => {
              setInput(word);
              void search(word, minWidth);
            }}
          >
            {word}
          </button>
        ))}
      </div>
    </>
  );

  const empty = searched
    ? L("条件に合う画像が見つかりませんでした（解像度フィルタを下げてお試しください）", "No images matched (try lowering the resolution filter)")
    : L("キーワードを入力するか、上の人気ワードを選んでください", "Enter a keyword, or pick one of the popular words above");

  return (
    <PickerFrame
      label={L("フリー素材から背景を選択", "Choose a background from stock photos")}
      title={L("フリー素材から背景を選択", "Choose a background from stock photos")}
      footer={L("クリックで背景に設定します。出典: Unsplash / Pixabay / Pexels", "Click to set as the background. Source: Unsplash / Pixabay / Pexels")}
      onClose={onClose}
      top={form}
    >
      {error !== null && <div className="stock-picker-error">{error}</div>}
      {results.length === 0 ? (
        error === null && !searching && <div className="stock-picker-empty">{empty}</div>
      ) : (
        <div className="stock-picker-grid">
          {results.map((photo) => {
            const isAdded = added.has(photo.id);
            const favLabel = isAdded ? L("お気に入り登録済み", "Added to favorites") : L("お気に入りに追加", "Add to favorites");
            const credit = photo.credit ? L("撮影: %@ / ", "Photo: %@ / ").replace("%@", photo.credit) : "";
            return (
              <div key={`${photo.source}-${photo.id}`} className="stock-picker-item">
                <button
                  type="button"
                  className="stock-picker-thumb"
                  disabled={fetching !== null}
                  title={`${credit}${photo.width}×${photo.height} / ${photo.source}`}
                  onClick={() => void choose(photo)}
                >
                  {isStockImageUrl(photo.thumb) && <img src={photo.thumb} alt="" loading="lazy" />}
                  <span className="stock-picker-size">
                    {photo.width}×{photo.height}
                  </span>
                  {fetching === photo.id && <span className="stock-picker-fetching">{L("取得中…", "Fetching…")}</span>}
                </button>
                <button
                  type="button"
                  className={isAdded ? "stock-picker-fav added" : "stock-picker-fav"}
                  aria-label={favLabel}
                  title={favLabel}
                  onClick={(event) => {
                    event.stopPropagation();
                    void star(photo);
                  }}
                >
                  {adding === photo.id ? "…" : isAdded ? "★" : "☆"}
                </button>
              </div>
            );
          })}
        </div>
      )}
    </PickerFrame>
  );
}
