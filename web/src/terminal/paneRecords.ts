// A pane's records of its session outside the page: the terminal log from the start, screen snapshots from the spawn reply.
import type { Emulator } from "./emulator";
import { LogWriter, logFailureNotice } from "./logWriter";
import type { SessionRecords } from "./paneSession";
import type { RecordStore } from "./recordCommands";
import { startSnapshotKeeper, type SnapshotKeeper } from "./snapshotKeeper";

export class PaneRecords implements SessionRecords {
  private readonly log: LogWriter;
  /** Streaming, so a character split between two batches is decoded whole. */
  private readonly decoder = new TextDecoder();
  private keeper: SnapshotKeeper | null = null;
  private stopped = false;

  /** A pane without a snapshot key keeps no snapshot. */
  constructor(
    private readonly emulator: Emulator,
    private readonly snapshotKey: string,
    profileName: () => string,
    private readonly store: RecordStore,
  ) {
    this.log = new LogWriter(
      profileName,
      (profile, day, text) => store.appendLog(profile, day, text),
      (message) => {
        if (this.stopped) return false;
        emulator.term.write(logFailureNotice(message));
        return true;
      },
    );
  }

  started(resumed: boolean): Promise<void> {
    if (!this.snapshotKey || this.stopped) return Promise.resolve();
    const { write, serializer } = this.emulator;
    // A resumed session's replay stands in for the stored screen.
    this.keeper = startSnapshotKeeper(write, serializer, this.snapshotKey, !resumed, this.store);
    return this.keeper.restored;
  }

  output(bytes: Uint8Array): void {
    this.log.write(this.decoder.decode(bytes, { stream: true }));
  }

  stop(): void {
    this.stopped = true;
    this.log.stop();
    this.keeper?.stop();
    this.keeper = null;
  }
}
