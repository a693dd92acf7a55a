import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { useEscapeKey } from "../../remote/useEscapeKey";

/** Below its button, 30 px from its top, aligned to the button's end and kept inside the window. */
const ANCHOR_OFFSET = 30;

interface MenuPanelProps {
  anchor: RefObject<HTMLElement | null>;
  className: string;
  label: string;
  onClose(): void;
  children: ReactNode;
}

/** A title bar menu over the workspace, with a transparent layer behind it that closes it on a press; Escape closes it wherever the focus is. */
export function MenuPanel({ anchor, className, label, onClose, children }: MenuPanelProps) {
  useEscapeKey(onClose, true);
  const [position, setPosition] = useState<{ top: number; left: number }>();
  const panelRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const place = () => {
      const box = anchor.current?.getBoundingClientRect();
      const panel = panelRef.current;
      if (!box || !panel) return;
      // The button's end is its right edge, or its left one in a right-to-left language.
      const width = panel.offsetWidth;
      const left = getComputedStyle(panel).direction === "rtl" ? box.left : box.right - width;
      setPosition({ top: box.top + ANCHOR_OFFSET, left: Math.max(0, Math.min(left, window.innerWidth - width)) });
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [anchor]);
  return (
    <>
      <div className="menu-layer" data-testid="menu-layer" onMouseDown={onClose} />
      <div ref={panelRef} className={`menu-panel ${className}`} role="dialog" aria-label={label} style={position}>
        {children}
      </div>
    </>
  );
}
