// A modal panel keeps the keyboard while it shows: a terminal that starts or focuses behind it
// would otherwise take the typing unseen. When it goes, the keyboard goes back.
import { useEffect, useRef, type RefObject } from "react";

export function useHeldKeyboard(panel: RefObject<HTMLElement | null>, giveBack: () => void): void {
  const latest = useRef(giveBack);
  latest.current = giveBack;
  useEffect(() => {
    const hold = () => {
      const held = panel.current;
      if (held && !held.contains(document.activeElement)) held.focus();
    };
    hold();
    document.addEventListener("focusin", hold);
    return () => {
      document.removeEventListener("focusin", hold);
      latest.current();
    };
  }, [panel]);
}
