// The notice over the workspace while the browser page cannot reach the program.
import { L } from "../i18n/language";
import type { LinkState } from "./socketTransport";

/** What the page knows about the program's side. */
export type Reach = LinkState | "refused";

export function noticeText(reach: Reach): string | null {
  switch (reach) {
    case "connected":
      return null;
    case "silent":
      return L("サーバーが応答しません。応答を待っています…", "The server does not answer. Waiting for it…");
    case "cut":
      return L("サーバーとの接続が切れました。再接続しています…", "Lost the connection to the server. Reconnecting…");
    case "refused":
      return L(
        "サーバーが新しく起動したため、このページは使えません。新しく表示されたアドレスから開き直してください。",
        "The server was started anew, so this page no longer works. Open the new address it printed.",
      );
  }
}

let shown: HTMLElement | null = null;

/** Shows the notice for this state, or takes it away. */
export function showReach(reach: Reach): void {
  const text = noticeText(reach);
  if (text === null) {
    shown?.remove();
    shown = null;
    return;
  }
  if (!shown) {
    shown = document.createElement("div");
    shown.className = "connection-notice";
    shown.setAttribute("role", "alert");
    Object.assign(shown.style, {
      position: "fixed",
      top: "48px",
      left: "50%",
      transform: "translateX(-50%)",
      zIndex: "10000",
      padding: "10px 16px",
      borderRadius: "6px",
      background: "rgba(160, 40, 40, 0.95)",
      color: "#fff",
      font: "13px system-ui, sans-serif",
      boxShadow: "0 4px 16px rgba(0, 0, 0, 0.4)",
    });
    document.body.appendChild(shown);
  }
  shown.textContent = text;
}
