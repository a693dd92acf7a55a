import { useState } from "react";
import type { Side } from "../layoutTree";
import { carriesPane } from "./paneDrag";

export type DropSide = Side | "swap";

const SIDES: readonly DropSide[] = ["left", "right", "top", "bottom", "swap"];

/** Five zones over a pane while another pane is dragged; the hovered one previews where the pane goes. */
export function DropZones({ onDrop }: { onDrop(side: DropSide): void }) {
  const [hovered, setHovered] = useState<DropSide | null>(null);
  return (
    <div className="pane-drop-zones">
      {hovered && <div className={`pane-drop-preview pane-drop-preview-${hovered}`}>{hovered === "swap" ? "⇄" : null}</div>}
      {SIDES.map((side) => (
        <div
          key={side}
          className={`pane-drop-zone pane-drop-${side}`}
          data-drop-side={side}
          onDragEnter={(event) => carriesPane(event) && setHovered(side)}
          onDragOver={(event) => {
            if (!carriesPane(event)) return;
            event.preventDefault();
            event.dataTransfer.dropEffect = "move";
          }}
          onDragLeave={() => setHovered((now) => (now === side ? null : now))}
          onDrop={(event) => {
            if (!carriesPane(event)) return;
            event.preventDefault();
            setHovered(null);
            onDrop(side);
          }}
        />
      ))}
    </div>
  );
}
