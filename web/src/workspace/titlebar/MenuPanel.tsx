import { useLayoutEffect, useState, type ReactNode, type RefObject } from "react";

/** Below its button, aligned to the button's right edge, 30 px from its top. */
const ANCHOR_OFFSET = 30;

interface MenuPanelProps {
  anchor: RefObject<HTMLElement | null>;
  className: string;
  label: string;
  onClose(): void;
  children: ReactNode;
}

/** A title bar menu over the workspace, with a transparent layer behind it that closes it on a press. */
export function MenuPanel({ anchor, className, label, onClose, children }: MenuPanelProps) {
  const [position, setPosition] = useState<{ top: number; right: number }>();
  useLayoutEffect(() => {
    const place = () => {
      const box = anchor.current?.getBoundingClientRect();
      if (box) setPosition({ top: box.top + ANCHOR_OFFSET, right: Math.max(0, window.innerWidth - box.right) });
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [anchor]);
  return (
    <>
      <div className="menu-layer" data-testid="menu-layer" onMouseDown={onClose} />
      <div className={`menu-panel ${className}`} role="dialog" aria-label={label} style={position}>
        {children}
      </div>
    </>
  );
}
