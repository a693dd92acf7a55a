// Writing the main window's saved session while it runs.
import { useEffect, useRef } from "react";
import { writeStoredJson } from "../settings/storage";
import { SESSION_KEY, snapshotTabs, type SavedTab, type SnapshotSource } from "./savedSession";

const FLUSH_INTERVAL_MS = 1_000;
/** A change of the tab labels alone is written at most this often. */
const LABEL_ONLY_INTERVAL_MS = 60_000;

/** Writes the snapshot when it changed: layout, profiles, folders or sessions at once, labels alone within a minute. */
export class SessionWriter {
  private lastText: string | null = null;
  private lastComparison: string | null = null;
  private lastWrite = 0;

  constructor(private readonly snapshot: () => SavedTab[]) {}

  flushSession(force: boolean, now = Date.now()): void {
    const tabs = this.snapshot();
    const text = JSON.stringify(tabs);
    const comparison = JSON.stringify(tabs.map(({ title: _title, ...rest }) => rest));
    if (!force && text === this.lastText) return;
    if (!force && comparison === this.lastComparison && now - this.lastWrite < LABEL_ONLY_INTERVAL_MS) return;
    this.lastText = text;
    this.lastComparison = comparison;
    this.lastWrite = now;
    writeStoredJson(SESSION_KEY, tabs);
  }
}

/** When enabled (the main window): flushes every second and before the page unloads, and forced at teardown. */
export function useSessionWriter(enabled: boolean, source: SnapshotSource): void {
  const latest = useRef(source);
  latest.current = source;
  useEffect(() => {
    if (!enabled) return;
    const writer = new SessionWriter(() => snapshotTabs(latest.current, true));
    const flush = () => writer.flushSession(false);
    const timer = setInterval(flush, FLUSH_INTERVAL_MS);
    window.addEventListener("beforeunload", flush);
    return () => {
      clearInterval(timer);
      window.removeEventListener("beforeunload", flush);
      writer.flushSession(true);
    };
  }, [enabled]);
}
