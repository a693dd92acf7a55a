// The type a dragged pane travels under, so drop targets can tell it from files, text and tabs.
import type { DragEvent as ReactDragEvent } from "react";

export const PANE_DRAG_TYPE = "text/pane";

export const carriesPane = (event: ReactDragEvent) => event.dataTransfer.types.includes(PANE_DRAG_TYPE);
