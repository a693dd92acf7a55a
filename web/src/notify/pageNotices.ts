// Notices the desktop could not show (no notification server answers, as in a browser tab on a machine
// without a desktop): the page shows them as cards of its own instead of losing them.
import type { ToastSource } from "../toast/useToasts";

type Deliver = (payload: unknown) => void;

const listeners = new Set<Deliver>();

/** One card at a time, a newer one replacing it; bottom left, where it covers none of the settings footer's buttons. */
export function showInPage(title: string, body: string): void {
  const notice = { source: "page", paneId: -1, kind: "done", title, subtitle: "", body, icon: "", sound: null, placement: "bottom-left" };
  listeners.forEach((deliver) => deliver(notice));
}

/** The page's own notices as a toast source; their sound, if any, was already tried with the desktop notice. */
export const pageNotices: ToastSource = {
  listen: (deliver) => {
    listeners.add(deliver);
    return Promise.resolve(() => void listeners.delete(deliver));
  },
  playSound: () => Promise.resolve(),
};
