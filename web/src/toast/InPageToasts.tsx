import { pushedToasts } from "./pushedToasts";
import { ToastCards } from "./ToastCards";
import { useToasts } from "./useToasts";

/**
 * Without a toast window (in a browser) the window that raised a notice shows its cards in a corner,
 * over the workspace; a click shows the card's pane.
 */
export function InPageToasts({ openPane }: { openPane: (paneId: number) => void }) {
  const toasts = useToasts(pushedToasts);
  return (
    <div className="in-page-toasts">
      <ToastCards toasts={toasts} onOpen={({ paneId }) => openPane(paneId)} />
    </div>
  );
}
