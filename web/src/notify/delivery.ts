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

/** UTF-16 units a notice's title and subtitle, and its body, keep at most: a program's notice is outside text. */
export const NOTICE_TITLE_LENGTH = 256;
export const NOTICE_BODY_LENGTH = 1024;

/** The text cut to at most max units between characters, ending in "…" when cut. */
function bounded(text: string, max: number): string {
  if (text.length <= max) return text;
  let end = max - 1;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end--;
  return `${text.slice(0, end)}…`;
}

export function noticeText(kind: NoticeKind, summary: string | null, pane: PaneFacts, settings: NotifySettings, L: Translate): Notice {
  const status = kind === "ask" ? L("入力を待っています", "Waiting for your input") : L("処理が終わりました", "Finished");
  const profile = pane.profileName.trim();
  return {
    title: bounded(profile || pane.noticeName, NOTICE_TITLE_LENGTH),
    subtitle: bounded(profile ? `${pane.noticeName}${L(" ・ ", " · ")}${status}` : status, NOTICE_TITLE_LENGTH),
    body: bounded(summary ?? status, NOTICE_BODY_LENGTH),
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
