// The window's share of the launcher badge: its number of marked panes.
import type { UnreadMap } from "../workspace/activityTracker";
import type { Commands } from "./desktopNotice";

/** Sends the count of marked panes when it changed since the last one sent; failures are left alone. */
export function badgeSender(commands: Commands): (unread: UnreadMap) => void {
  let sent: number | null = null;
  return (unread) => {
    if (unread.size === sent) return;
    sent = unread.size;
    commands("set_unread_badge", { count: sent }).catch(() => {});
  };
}
