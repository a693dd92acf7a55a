import "./search.css";
import { useL } from "../../i18n/LangProvider";
import type { Search } from "./useSearch";

/** The find bar over the window's top right corner. */
export function SearchBar({ search }: { search: Search }) {
  const { L } = useL();
  const { searchQuery, searchInfo } = search;
  const count =
    searchQuery === "" ? "" : searchInfo.count > 0 ? `${searchInfo.index + 1}/${searchInfo.count}` : L("一致なし", "No matches");
  return (
    <div className="search-bar" data-testid="search-bar">
      <input
        ref={search.fieldRef}
        className="search-field"
        type="text"
        spellCheck={false}
        value={searchQuery}
        placeholder={L("検索", "Search")}
        aria-label={L("検索", "Search")}
        onChange={(event) => {
          search.setSearchQuery(event.target.value);
          search.runSearch(event.target.value, "next");
        }}
        onKeyDown={(event) => {
          if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
          event.preventDefault();
          search.runSearch(searchQuery, event.shiftKey ? "prev" : "next");
        }}
      />
      <span className="search-count" data-testid="search-count">
        {count}
      </span>
      <button type="button" title={L("前へ (⇧Enter)", "Previous (⇧Enter)")} onClick={() => search.runSearch(searchQuery, "prev")}>
        ↑
      </button>
      <button type="button" title={L("次へ (Enter)", "Next (Enter)")} onClick={() => search.runSearch(searchQuery, "next")}>
        ↓
      </button>
      <button type="button" title={L("閉じる (Esc)", "Close (Esc)")} onClick={search.closeSearch}>
        ×
      </button>
    </div>
  );
}
