// Per pane: turns bells, OSC 777 signals and silence after the user's input into at most one notice
// per kind, debounced, never for a pane the user is looking at, with unread marks for the rest.
import type { LivePane, UnreadMap } from "../workspace/activityTracker";
import { busyPanes } from "../workspace/activityTracker";
import type { NotifySettings } from "./notifySettings";
import { isRecap, type NoticeKind, type NotifySignal } from "./signal";
import { summaryOf } from "./summary";

const DELAY_WITHOUT_BODY_MS = 500;
const DELAY_ASK_WITH_BODY_MS = 300;
const LIMIT_CAP_MS = 2000;
const OUTPUT_EXTENSION_MS = 500;
const BARE_ASK_REPEAT_MS = 1000;
const EARLY_TIMER_TOLERANCE_MS = 10;
export const IDLE_POLL_MS = 2000;

export interface EngineInputs {
  settings(): NotifySettings;
  /** The window has the keyboard focus. */
  hasFocus(): boolean;
  /** The panes of the active tab. */
  visiblePanes(): readonly number[];
  screenLinesOf(paneId: number): readonly string[];
  livePanes(): readonly LivePane[];
  queryBusy(): Promise<unknown>;
}

export interface EngineOutputs {
  unreadChanged(unread: UnreadMap): void;
  deliver(paneId: number, kind: NoticeKind, summary: string | null): void;
}

interface Pending {
  fireAt: number;
  limit: number;
  kind: NoticeKind;
  body: string | null;
  waitsForOutput: boolean;
  timer: ReturnType<typeof setTimeout> | null;
}

function delayOf(kind: NoticeKind, body: string | null): number {
  if (body === null) return DELAY_WITHOUT_BODY_MS;
  return kind === "ask" ? DELAY_ASK_WITH_BODY_MS : 0;
}

export class NotifyEngine {
  private readonly unread = new Map<number, NoticeKind>();
  private readonly pending = new Map<number, Pending>();
  private readonly lastSignalAt = new Map<number, number>();
  private readonly lastOutputAt = new Map<number, number>();
  private readonly idleArmed = new Set<number>();
  private readonly idleNotified = new Set<number>();
  private readonly userTyped = new Set<number>();
  private readonly engaged = new Set<number>();
  private busy = new Set<number>();
  private readonly told = new Map<number, NoticeKind>();
  private readonly idlePoll: ReturnType<typeof setInterval>;

  constructor(
    private readonly inputs: EngineInputs,
    private readonly outputs: EngineOutputs,
  ) {
    this.idlePoll = setInterval(() => void this.pollIdle(), IDLE_POLL_MS);
  }

  dispose(): void {
    clearInterval(this.idlePoll);
    for (const paneId of [...this.pending.keys()]) this.cancelPending(paneId);
  }

  handleBell(paneId: number): void {
    // A bell before the user typed is the shell's own (a failed completion, say), not a program asking.
    if (this.userTyped.has(paneId)) this.accept(paneId, "ask", null);
  }

  handleNotifySignal(paneId: number, signal: NotifySignal): void {
    this.accept(paneId, signal.kind, signal.body || null);
  }

  handleOutput(paneId: number): void {
    const now = Date.now();
    this.lastOutputAt.set(paneId, now);
    if (!this.idleNotified.has(paneId)) this.idleArmed.add(paneId);
    const notice = this.pending.get(paneId);
    if (!notice?.waitsForOutput) return;
    const fireAt = Math.min(now + OUTPUT_EXTENSION_MS, notice.limit);
    if (fireAt <= notice.fireAt) return;
    notice.fireAt = fireAt;
    this.arm(paneId, notice);
  }

  handleUserInput(paneId: number): void {
    this.userTyped.add(paneId);
    if (this.busy.has(paneId)) this.engaged.add(paneId);
    this.setUnread(paneId, null);
    this.cancelPending(paneId);
    this.idleNotified.delete(paneId);
    this.told.delete(paneId);
  }

  handlePaneClosed(paneId: number): void {
    this.cancelPending(paneId);
    this.setUnread(paneId, null);
    for (const map of [this.lastSignalAt, this.lastOutputAt, this.told]) map.delete(paneId);
    for (const set of [this.idleArmed, this.idleNotified, this.userTyped, this.engaged, this.busy]) set.delete(paneId);
  }

  /** The window gained focus or shows other panes: what the user now sees is read. */
  panesSeen(): void {
    if (!this.inputs.hasFocus()) return;
    for (const paneId of this.inputs.visiblePanes()) {
      this.told.delete(paneId);
      this.setUnread(paneId, null);
    }
  }

  private isSeen(paneId: number): boolean {
    return this.inputs.hasFocus() && this.inputs.visiblePanes().includes(paneId);
  }

  private setUnread(paneId: number, kind: NoticeKind | null): void {
    if ((this.unread.get(paneId) ?? null) === kind) return;
    if (kind === null) this.unread.delete(paneId);
    else this.unread.set(paneId, kind);
    this.outputs.unreadChanged(new Map(this.unread));
  }

  private accept(paneId: number, kind: NoticeKind, body: string | null): void {
    if (isRecap(body)) return;
    this.idleArmed.delete(paneId);
    this.idleNotified.delete(paneId);
    if (!this.isSeen(paneId)) this.setUnread(paneId, kind);
    if (!this.inputs.settings().enabled) return;
    const waiting = this.pending.get(paneId);
    if (waiting?.kind === kind) {
      if (body !== null) waiting.body = body;
      return;
    }
    const now = Date.now();
    const last = this.lastSignalAt.get(paneId);
    if (kind === "ask" && body === null && last !== undefined && now - last < BARE_ASK_REPEAT_MS) return;
    this.lastSignalAt.set(paneId, now);
    this.cancelPending(paneId);
    const delay = delayOf(kind, body);
    const notice: Pending = {
      fireAt: now + delay,
      limit: now + Math.max(delay, Math.min(2 * delay, LIMIT_CAP_MS)),
      kind,
      body,
      waitsForOutput: body === null,
      timer: null,
    };
    this.pending.set(paneId, notice);
    this.arm(paneId, notice);
  }

  private arm(paneId: number, notice: Pending): void {
    if (notice.timer !== null) clearTimeout(notice.timer);
    notice.timer = setTimeout(() => this.fire(paneId), Math.max(0, notice.fireAt - Date.now()));
  }

  private cancelPending(paneId: number): void {
    const notice = this.pending.get(paneId);
    if (notice?.timer != null) clearTimeout(notice.timer);
    this.pending.delete(paneId);
  }

  private fire(paneId: number): void {
    const notice = this.pending.get(paneId);
    if (!notice) return;
    if (notice.fireAt - Date.now() > EARLY_TIMER_TOLERANCE_MS) return this.arm(paneId, notice);
    this.pending.delete(paneId);
    if (this.isSeen(paneId)) return;
    const summary = summaryOf(this.inputs.screenLinesOf(paneId), notice.kind, notice.body);
    // A recap on screen means the news is old.
    if (isRecap(summary)) return this.setUnread(paneId, null);
    this.tell(paneId, notice.kind, summary);
  }

  /** Once per kind until the user types or looks. */
  private tell(paneId: number, kind: NoticeKind, summary: string | null): void {
    if (this.told.get(paneId) === kind) return;
    this.told.set(paneId, kind);
    this.outputs.deliver(paneId, kind, summary);
  }

  private async pollIdle(): Promise<void> {
    if (!this.inputs.settings().enabled) return;
    let reply: unknown;
    try {
      reply = await this.inputs.queryBusy();
    } catch {
      return;
    }
    const busy = busyPanes(this.inputs.livePanes(), reply);
    if (!busy) return;
    this.busy = busy;
    for (const paneId of [...this.engaged]) if (!busy.has(paneId)) this.engaged.delete(paneId);
    const idleSeconds = this.inputs.settings().idleSeconds;
    if (idleSeconds <= 0) return;
    const now = Date.now();
    for (const paneId of [...this.idleArmed]) {
      const printed = this.lastOutputAt.get(paneId);
      const idle =
        busy.has(paneId) &&
        this.engaged.has(paneId) &&
        !this.idleNotified.has(paneId) &&
        printed !== undefined &&
        now - printed >= idleSeconds * 1000;
      if (!idle) continue;
      this.idleArmed.delete(paneId);
      this.idleNotified.add(paneId);
      if (this.isSeen(paneId)) continue;
      this.setUnread(paneId, "ask");
      const summary = summaryOf(this.inputs.screenLinesOf(paneId), "ask", null);
      if (!isRecap(summary)) this.tell(paneId, "ask", summary);
    }
  }
}
