// Writing the main window's saved session while it runs.
import { useEffect, useMemo, useRef } from "react";
import { removeStored, writeStoredJson } from "../settings/storage";
import { SESSION_KEY, snapshotTabs, type SavedTab, type SnapshotSource } from "./savedSession";

const FLUSH_INTERVAL_MS = 1_000;
/** A change of the tab labels or the work records alone is written at most this often. */
const LABEL_ONLY_INTERVAL_MS = 60_000;

/** Writes the snapshot when it changed: layout, profiles, folders or sessions at once, labels, names or work alone within a minute. */
export class SessionWriter {
  private lastText: string | null = null;
  private lastComparison: string | null = null;
  private lastWrite = 0;
  private stopped = false;

  constructor(private readonly snapshot: () => SavedTab[]) {}

  flushSession(force: boolean, now = Date.now()): void {
    if (this.stopped) return;
    const tabs = this.snapshot();
    const text = JSON.stringify(tabs);
    const comparison = JSON.stringify(tabs.map(({ title: _title, name: _name, work: _work, ...rest }) => rest));
    if (!force && text === this.lastText) return;
    if (!force && comparison === this.lastComparison && now - this.lastWrite < LABEL_ONLY_INTERVAL_MS) return;
    this.lastText = text;
    this.lastComparison = comparison;
    this.lastWrite = now;
    writeStoredJson(SESSION_KEY, tabs);
  }

  /** Writes nothing more for the page's life and removes what was written. */
  discardSession(): void {
    this.stopped = true;
    removeStored(SESSION_KEY);
  }
}

/** What the rest of the page may ask of the saved session. */
export interface SessionControl {
  /** Writes the session at once (the main window only). */
  flushNow(): void;
  /** Stops writing for the page's life, then removes the saved session. */
  discard(): void;
}

/**
 * When enabled (the main window): flushes every second, and forced when the page goes away and at
 * teardown, so that a label or work record changed within the last minute is not lost.
 */
export function useSessionWriter(enabled: boolean, source: SnapshotSource): SessionControl {
  const latest = useRef(source);
  latest.current = source;
  const writer = useMemo(() => new SessionWriter(() => snapshotTabs(latest.current, true)), []);
  useEffect(() => {
    if (!enabled) return;
    const timer = setInterval(() => writer.flushSession(false), FLUSH_INTERVAL_MS);
    const flushLast = () => writer.flushSession(true);
    window.addEventListener("pagehide", flushLast);
    return () => {
      clearInterval(timer);
      window.removeEventListener("pagehide", flushLast);
      writer.flushSession(true);
    };
  }, [enabled, writer]);
  return useMemo(
    () => ({
      flushNow: () => {
        if (enabled) writer.flushSession(true);
      },
      discard: () => writer.discardSession(),
    }),
    [enabled, writer],
  );
}
