import type { RefObject } from "react";
import { useL } from "../../i18n/LangProvider";
import type { Arrangements } from "../arrangements/useArrangements";
import { MenuPanel } from "./MenuPanel";

interface LayoutsMenuProps {
  anchor: RefObject<HTMLElement | null>;
  /** How the undo key is written, "" when it has none. */
  undoHint: string;
  onEqualize(): void;
  arrangements: Arrangements;
  onClose(): void;
}

/** Arranging the active tab's panes, and the saved arrangements of tabs. */
export function LayoutsMenu({ anchor, undoHint, onEqualize, arrangements, onClose }: LayoutsMenuProps) {
  const { L, Lf } = useL();
  const { arrangements: store, arrName, setArrName } = arrangements;
  const save = () => arrangements.saveArrangement(arrName);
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
      <button
        type="button"
        className="menu-button menu-wide"
        title={L("iTerm2 の保存済み Arrangements を取り込む", "Import saved iTerm2 Arrangements")}
        onClick={() => void arrangements.importFromIterm()}
      >
        ↻ {L("iTerm2 から取り込む", "Import from iTerm2")}
      </button>
      {arrangements.arrImportMsg && (
        <div className="menu-note" role="status">
          {arrangements.arrImportMsg}
        </div>
      )}
      <div className="menu-heading">{L("現在のレイアウトを保存", "Save current layout")}</div>
      <div className="menu-field-row">
        <input
          className="menu-field"
          value={arrName}
          placeholder={L("配置の名前", "Layout name")}
          onChange={(event) => setArrName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.nativeEvent.isComposing) save();
          }}
        />
        <button type="button" className="menu-button" title={L("現在のレイアウトを保存", "Save current layout")} onClick={save}>
          {L("保存", "Save")}
        </button>
      </div>
      <div className="menu-heading">{L("保存済みの配置", "Saved layouts")}</div>
      {store.items.length === 0 && <div className="menu-empty">{L("保存された配置はありません", "No saved layouts")}</div>}
      {store.items.map((item) => {
        const marked = item.id === store.defaultId;
        return (
          <div key={item.id} className="menu-row arrangement-row">
            <button
              type="button"
              className="menu-button arrangement-star"
              aria-pressed={marked}
              title={marked ? L("起動時に自動復元（解除する）", "Auto-restore on launch (turn off)") : L("起動時に自動復元する", "Auto-restore on launch")}
              onClick={() => arrangements.toggleDefaultArrangement(item.id)}
            >
              {marked ? "★" : "☆"}
            </button>
            <span className="menu-row-name" title={Lf("%@（%dタブ）", "%@ (%d tabs)", item.name, item.tabs.length)}>
              {item.name}
            </span>
            <button
              type="button"
              className="menu-button"
              title={L("この配置を復元する", "Restore this layout")}
              onClick={() => {
                arrangements.restoreArrangement(item.id);
                onClose();
              }}
            >
              {L("復元", "Restore")}
            </button>
            <button
              type="button"
              className="menu-button menu-remove"
              title={L("この配置を削除する", "Delete this layout")}
              onClick={() => arrangements.deleteArrangement(item.id)}
            >
              ×
            </button>
          </div>
        );
      })}
    </MenuPanel>
  );
}
