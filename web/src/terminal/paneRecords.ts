// A pane's records of its session outside the page: screen snapshots from the spawn reply, and the notice when the native side cannot write its log.
import type { Emulator } from "./emulator";
import { logFailureNotice, tellLogFailureOnce } from "./logWriter";
import type { SessionRecords } from "./paneSession";
import type { RecordStore } from "./recordCommands";
import { startSnapshotKeeper, type SnapshotKeeper } from "./snapshotKeeper";

export class PaneRecords implements SessionRecords {
  private keeper: SnapshotKeeper | null = null;
  private stopped = false;

  /** A pane without a snapshot key keeps no snapshot. */
  constructor(
    private readonly emulator: Emulator,
    private readonly snapshotKey: string,
    private readonly store: RecordStore,
  ) {}

  started(resumed: boolean): Promise<void> {
    if (!this.snapshotKey || this.stopped) return Promise.resolve();
    const { earlier, serializer } = this.emulator;
    // A resumed session's replay stands in for the stored screen.
    this.keeper = startSnapshotKeeper(earlier.write, serializer, this.snapshotKey, !resumed, this.store);
    return this.keeper.restored;
  }

  logFailed(message: string): void {
    tellLogFailureOnce(message, (text) => {
      if (this.stopped) return false;
      this.emulator.term.write(logFailureNotice(text));
      return true;
    });
  }

  stop(): void {
    this.stopped = true;
    this.keeper?.stop();
    this.keeper = null;
  }
}
