// Thin wrappers over the commands that keep a pane's records outside the page: screen snapshots, and the sweep of the terminal log the native side writes.
import { invoke } from "../bridge";

/** What the panes and the workspace need of the native record stores; the page's bridge by default. */
export interface RecordStore {
  /** The stored snapshot, or the empty text when there is none. */
  loadScreen(key: string): Promise<string>;
  saveScreen(key: string, contents: string): Promise<unknown>;
  sweepLogs(keepDays: number): Promise<unknown>;
  /** Deletes every snapshot whose key is not kept by any open window. */
  sweepScreens(keep: string[]): Promise<unknown>;
}

export const bridgeRecordStore: RecordStore = {
  loadScreen: (key) => invoke<string>("screen_load", { key }),
  saveScreen: (key, contents) => invoke("screen_save", { key, contents }),
  sweepLogs: (keepDays) => invoke("termlog_sweep", { keepDays }),
  sweepScreens: (keep) => invoke("screen_sweep", { keep }),
};
