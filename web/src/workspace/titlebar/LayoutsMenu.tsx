import type { RefObject } from "react";
import { useL } from "../../i18n/LangProvider";
import { MenuPanel } from "./MenuPanel";

interface LayoutsMenuProps {
  anchor: RefObject<HTMLElement | null>;
  /** How the undo key is written, "" when it has none. */
  undoHint: string;
  onEqualize(): void;
  onClose(): void;
}

/** Arranging the active tab's panes. */
export function LayoutsMenu({ anchor, undoHint, onEqualize, onClose }: LayoutsMenuProps) {
  const { L, Lf } = useL();
  return (
    <MenuPanel anchor={anchor} className="layouts-menu" label={L("配置", "Layouts")} onClose={onClose}>
      <button
        type="button"
        className="menu-button menu-wide"
        title={
          undoHint
            ? Lf("今のタブのペインを等間隔に整えます（%@で戻せます）", "Evenly distribute the panes in this tab (undo with %@)", undoHint)
            : L("今のタブのペインを等間隔に整えます", "Evenly distribute the panes in this tab")
        }
        onClick={() => {
          onEqualize();
          onClose();
        }}
      >
        ▤ {L("整理（ペインを等間隔に）", "Tidy up (equalize panes)")}
      </button>
    </MenuPanel>
  );
}
