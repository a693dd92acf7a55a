// Closing a browser tab ends its shells after a grace, so while a program runs the page asks the
// browser to confirm leaving. The page's own reloads (after a restart, an import) leave unasked.
import { useEffect, useRef } from "react";

let reloadingItself = false;

/** Loads the page again without the leaving question. */
export function reloadPage(): void {
  reloadingItself = true;
  window.location.reload();
}

/** While `running`, the browser confirms before the page goes; only in a browser tab. */
export function useLeaveGuard(inBrowser: boolean, running: boolean): void {
  const latest = useRef(running);
  latest.current = running;
  useEffect(() => {
    if (!inBrowser) return;
    const ask = (event: BeforeUnloadEvent) => {
      if (!latest.current || reloadingItself) return;
      event.preventDefault();
      // Browsers before the standard form want the return value set as well.
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", ask);
    return () => window.removeEventListener("beforeunload", ask);
  }, [inBrowser]);
}
