// The page's desktop notices: permission asked once per page, the plain notice of the framework and
// the rich one of the native side, which falls back to the plain one. A plain notice the desktop
// cannot show is shown in the page.
import { invoke } from "../bridge";
import { showInPage } from "./pageNotices";

export type Commands = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface RichNotice {
  title: string;
  subtitle: string;
  body: string;
  sound: string | null;
  image: string | null;
}

export class DesktopNotices {
  private permission: Promise<boolean> | null = null;

  constructor(private readonly commands: Commands = invoke) {}

  /** Asked on first need and kept for the page's life; any failure counts as not granted. */
  permitted(): Promise<boolean> {
    this.permission ??= (async () => {
      try {
        if ((await this.commands("builtin.notification.is_permission_granted")) === true) return true;
        return (await this.commands("builtin.notification.request_permission")) === "granted";
      } catch {
        return false;
      }
    })();
    return this.permission;
  }

  async plain(title: string, body: string, sound?: string | null): Promise<void> {
    if (!(await this.posted(title, body, sound))) showInPage(title, body);
  }

  /** Whether the desktop took the notice. */
  private async posted(title: string, body: string, sound?: string | null): Promise<boolean> {
    if (!(await this.permitted())) return false;
    const args: Record<string, unknown> = { title, body };
    if (sound) args.sound = sound;
    return this.commands("builtin.notification.notify", args).then(
      () => true,
      () => false,
    );
  }

  async rich(notice: RichNotice): Promise<void> {
    if (!(await this.permitted())) return;
    try {
      await this.commands("notify_rich", { ...notice });
    } catch {
      // A pane's notice already has its card in the page where no desktop shows it.
      const title = notice.subtitle ? `${notice.title}：${notice.subtitle}` : notice.title;
      await this.posted(title, notice.body, notice.sound);
    }
  }
}

export const desktopNotices = new DesktopNotices();
