// Where a notice goes: the phone while the window is away, then the corner toast when one is chosen,
// else (or when the toast fails) a desktop notice.
import type { DesktopNotices, Commands } from "./desktopNotice";
import type { NotifySettings } from "./notifySettings";
import type { NoticeKind } from "./signal";

export interface PaneFacts {
  noticeName: string;
  profileName: string;
  /** The profile's tab icon text. */
  icon: string;
  ptyId: number | null;
}

type Translate = (japanese: string, english: string) => string;

export interface Notice {
  title: string;
  subtitle: string;
  body: string;
  sound: string | null;
}

export function noticeText(kind: NoticeKind, summary: string | null, pane: PaneFacts, settings: NotifySettings, L: Translate): Notice {
  const status = kind === "ask" ? L("入力を待っています", "Waiting for your input") : L("処理が終わりました", "Finished");
  const profile = pane.profileName.trim();
  return {
    title: profile || pane.noticeName,
    subtitle: profile ? `${pane.noticeName}${L(" ・ ", " · ")}${status}` : status,
    body: summary ?? status,
    sound: settings.sound ? (kind === "ask" ? settings.askSound : settings.doneSound) : null,
  };
}

export interface DeliveryContext {
  commands: Commands;
  desktop: DesktopNotices;
  hasFocus: boolean;
  settings: NotifySettings;
  L: Translate;
  /** The stored picture of a tab icon text, or null. */
  iconPath(icon: string): Promise<string | null>;
}

export async function deliverNotice(paneId: number, kind: NoticeKind, summary: string | null, pane: PaneFacts, context: DeliveryContext): Promise<void> {
  const { commands, settings } = context;
  const notice = noticeText(kind, summary, pane, settings, context.L);
  if (!context.hasFocus && pane.ptyId !== null) {
    await commands("remote_notify", { id: pane.ptyId, kind, title: notice.title, body: notice.body }).catch(() => {});
  }
  if (settings.placement !== "system") {
    try {
      await commands("toast_push", { placement: settings.placement, notice: { paneId, kind, ...notice, icon: pane.icon } });
      return;
    } catch {
      // no toast window here: a desktop notice instead
    }
  }
  // The picture is made only for a notice that will be shown.
  if (!(await context.desktop.permitted())) return;
  await context.desktop.rich({ ...notice, image: await context.iconPath(pane.icon) });
}
