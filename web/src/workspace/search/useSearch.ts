// Find in the active terminal: the query, the match count the terminal reports, and the bar's field.
import { useMemo, useRef, useState } from "react";
import type { TerminalController } from "../../terminal/terminalController";

export interface SearchInfo {
  /** −1 before anything is found. */
  index: number;
  count: number;
}

export type SearchDirection = "next" | "prev";

const NOTHING: SearchInfo = { index: -1, count: 0 };

export interface SearchTarget {
  activeController(): TerminalController | undefined;
  activePane(): number;
}

export function useSearch(target: () => SearchTarget) {
  const [open, setOpen] = useState(false);
  const [searchQuery, setSearchQuery] = useState("");
  const [searchInfo, setSearchInfo] = useState<SearchInfo>(NOTHING);
  const fieldRef = useRef<HTMLInputElement>(null);
  const latest = useRef(target);
  latest.current = target;

  const operations = useMemo(
    () => ({
      /** A one-line selection in the terminal becomes the query; the field takes the keyboard with its text selected. */
      openSearch: () => {
        const selection = latest.current().activeController()?.getSelection() ?? "";
        if (selection !== "" && !/[\r\n]/.test(selection)) setSearchQuery(selection);
        setOpen(true);
        requestAnimationFrame(() => {
          fieldRef.current?.focus();
          fieldRef.current?.select();
        });
      },
      runSearch: (query: string, direction: SearchDirection) => {
        const controller = latest.current().activeController();
        if (!controller) return;
        if (query === "") {
          controller.clearSearch();
          setSearchInfo(NOTHING);
        } else if (direction === "next") controller.searchNext(query);
        else controller.searchPrev(query);
      },
      /** Only the focused pane's results count. */
      handleSearchResults: (paneId: number, index: number, count: number) => {
        if (paneId === latest.current().activePane()) setSearchInfo({ index, count });
      },
      closeSearch: () => {
        setOpen(false);
        setSearchInfo(NOTHING);
        const controller = latest.current().activeController();
        controller?.clearSearch();
        controller?.focus();
      },
      setSearchQuery,
    }),
    [],
  );
  return { open, searchQuery, searchInfo, fieldRef, ...operations };
}

export type Search = ReturnType<typeof useSearch>;
