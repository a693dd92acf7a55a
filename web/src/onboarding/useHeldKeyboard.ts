// A modal panel keeps the keyboard while it shows: a terminal that starts or focuses behind it
// would otherwise take the typing unseen. When it goes, the keyboard goes back.
import { useCallback, useEffect, useRef, type RefObject } from "react";

/** Returns `release`, for a choice that hands the keyboard to something else as the panel closes. */
export function useHeldKeyboard(panel: RefObject<HTMLElement | null>, giveBack: () => void): () => void {
  const latest = useRef(giveBack);
  latest.current = giveBack;
  const release = useRef(() => {});
  useEffect(() => {
    const hold = () => {
      const held = panel.current;
      if (held && !held.contains(document.activeElement)) held.focus();
    };
    hold();
    document.addEventListener("focusin", hold);
    release.current = () => document.removeEventListener("focusin", hold);
    return () => {
      release.current();
      latest.current();
    };
  }, [panel]);
  return useCallback(() => release.current(), []);
}
