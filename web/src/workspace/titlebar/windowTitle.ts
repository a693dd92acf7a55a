// The window's title follows the active pane's title; the desktop window takes it from the page.
import { useEffect } from "react";

const APP_TITLE = "Ormavel";

export function useWindowTitle(paneTitle: string | undefined): void {
  useEffect(() => {
    document.title = paneTitle?.trim() || APP_TITLE;
  }, [paneTitle]);
}
