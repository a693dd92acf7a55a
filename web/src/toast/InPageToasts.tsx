import { pageNotices } from "../notify/pageNotices";
import { pushedToasts } from "./pushedToasts";
import { ToastCards } from "./ToastCards";
import { useToasts, type ToastSource } from "./useToasts";

/** A browser page's cards: the notices the core pushes to it and the page's own. */
const browserSources: ToastSource = {
  listen: async (deliver) => {
    const stops = await Promise.all([pushedToasts.listen(deliver), pageNotices.listen(deliver)]);
    return () => stops.forEach((stop) => stop());
  },
  playSound: pushedToasts.playSound,
};

/**
 * Without a toast window (in a browser) the window that raised a notice shows its cards in a corner,
 * over the workspace; a click shows the card's pane. A desktop window shows here only the page's own
 * notices that no notification server took.
 */
export function InPageToasts({ inBrowser, openPane }: { inBrowser: boolean; openPane: (paneId: number) => void }) {
  const toasts = useToasts(inBrowser ? browserSources : pageNotices);
  return (
    <div className="in-page-toasts">
      <ToastCards toasts={toasts} onOpen={({ paneId }) => openPane(paneId)} />
    </div>
  );
}
