import "../styles/toastPage.css";
import { useEffect, useRef, useState } from "react";
import { invoke } from "../bridge";
import { pushedToasts } from "./pushedToasts";
import { ToastCards } from "./ToastCards";
import type { ToastNotice } from "./toastList";
import { useToasts, type ToastSource } from "./useToasts";

/** What the toast window's page asks of the native side. */
export interface ToastWindowHost extends ToastSource {
  layout(height: number): Promise<unknown>;
  open(notice: ToastNotice): Promise<unknown>;
}

const nativeHost: ToastWindowHost = {
  ...pushedToasts,
  queued: () => invoke<unknown>("toast_ready"),
  layout: (height) => invoke("toast_layout", { height }),
  open: ({ source, paneId }) => invoke("toast_open", { source, paneId }),
};

const ignore = () => {};

/**
 * Reports the height the cards need (0 hides the window) after each change of the list and each resize,
 * from the moment the queued notices are taken: a report empties the native queue.
 */
function useHeightReport(
  ready: boolean,
  list: HTMLDivElement | null,
  cards: readonly unknown[],
  report: (height: number) => void,
): void {
  const latest = useRef(report);
  latest.current = report;
  useEffect(() => {
    if (!ready) return;
    if (cards.length === 0) {
      latest.current(0);
      return;
    }
    if (!list) return; // measured once the list is in the page
    const send = () => latest.current(Math.ceil(list.getBoundingClientRect().height));
    send();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(send);
    observer.observe(list);
    return () => observer.disconnect();
  }, [ready, list, cards]);
}

/** The notification overlay shown by the window labelled "toast". */
export function ToastPage({ host = nativeHost }: { host?: ToastWindowHost }) {
  const toasts = useToasts(host);
  const [list, setList] = useState<HTMLDivElement | null>(null);
  useHeightReport(toasts.ready, list, toasts.cards, (height) => void host.layout(height).catch(ignore));
  return (
    <div className="toast-page" data-testid="toast-page">
      <ToastCards toasts={toasts} listRef={setList} onOpen={(notice) => void host.open(notice).catch(ignore)} />
    </div>
  );
}
