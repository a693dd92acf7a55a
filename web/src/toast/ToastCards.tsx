import "../styles/toast.css";
import type { Ref } from "react";
import { L } from "../i18n/language";
import { TabIcon } from "../settings/TabIcon";
import type { ToastNotice } from "./toastList";
import type { Toasts } from "./useToasts";

/** The toast list: a column of cards; a click on a card's main area opens its pane and removes the card. */
export function ToastCards({
  toasts,
  onOpen,
  listRef,
}: {
  toasts: Toasts;
  onOpen: (notice: ToastNotice) => void;
  listRef?: Ref<HTMLDivElement>;
}) {
  const { corner, cards, remove, hover } = toasts;
  if (cards.length === 0) return null;
  return (
    <div ref={listRef} className={`toast-list toast-${corner}`} data-testid="toast-list" {...hover}>
      {cards.map((notice) => (
        <div key={notice.key} className={`toast-card toast-${notice.kind}`} data-pane-id={notice.paneId}>
          <button
            type="button"
            className="toast-main"
            onClick={() => {
              remove(notice.key);
              onOpen(notice);
            }}
          >
            {notice.icon !== "" && (
              <span className="toast-icon">
                <TabIcon icon={notice.icon} size={22} />
              </span>
            )}
            <span className="toast-text">
              <span className="toast-title">{notice.title}</span>
              {notice.subtitle !== "" && <span className="toast-subtitle">{notice.subtitle}</span>}
              {notice.body !== "" && <span className="toast-body">{notice.body}</span>}
            </span>
          </button>
          <button
            type="button"
            className="toast-close"
            aria-label={L("閉じる", "Close")}
            title={L("閉じる", "Close")}
            onClick={() => remove(notice.key)}
          >
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
