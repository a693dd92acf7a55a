// The pane being dragged by its header, remembered until the drag ends or the pane is dropped.
import { useMemo, useState } from "react";
import type { DropSide } from "./DropZones";

export interface PaneDrag {
  paneId: number | null;
  start(paneId: number): void;
  end(): void;
  /** The dragged pane goes to a side of the target pane, or swaps with it. */
  dropOn(targetPaneId: number, side: DropSide): void;
}

export function usePaneDrag(movePane: (paneId: number, target: number, side: DropSide) => void): PaneDrag {
  const [paneId, setPaneId] = useState<number | null>(null);
  const operations = useMemo(
    () => ({
      start: (id: number) => setPaneId(id),
      end: () => setPaneId(null),
    }),
    [],
  );
  return {
    paneId,
    ...operations,
    dropOn: (target, side) => {
      if (paneId !== null && paneId !== target) movePane(paneId, target, side);
      setPaneId(null);
    },
  };
}
