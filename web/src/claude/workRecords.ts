// Every 5 s, what runs in the foreground of each pane: kept as the pane's work record, saved with
// the session, so that a restart can offer it again.
import { useEffect, useRef } from "react";
import type { WorkRecord } from "../workspace/savedSession";
import { bridgeClaudePort, type ClaudePort } from "./claudeCommands";

export const WORK_POLL_MS = 5_000;
/** An unchanged record is taken again this often, so its screen stays recent. */
const RECORD_REFRESH_MS = 30_000;
const SCREEN_LINES = 40;
const LINE_CHARS = 400;

/** The screen's last 40 lines that are not blank at the end, each cut to 400 characters. */
export function screenExcerpt(lines: readonly string[]): string[] {
  let end = lines.length;
  while (end > 0 && lines[end - 1].trim() === "") end--;
  return lines.slice(Math.max(0, end - SCREEN_LINES), end).map((line) => line.slice(0, LINE_CHARS));
}

export interface WorkPane {
  paneId: number;
  ptyId: number | null;
  screen(): string[];
}

/** The records after one look at the panes; the same map when nothing changed. */
export function nextWorkRecords(
  previous: ReadonlyMap<number, WorkRecord>,
  panes: readonly WorkPane[],
  commands: ReadonlyMap<number, string>,
  claudeIdOf: (ptyId: number) => string | undefined,
  now: number,
): ReadonlyMap<number, WorkRecord> {
  const next = new Map<number, WorkRecord>();
  let changed = false;
  for (const pane of panes) {
    const command = pane.ptyId === null ? undefined : commands.get(pane.ptyId);
    if (pane.ptyId === null || command === undefined) continue;
    const sessionId = claudeIdOf(pane.ptyId);
    const old = previous.get(pane.paneId);
    if (old && old.command === command && old.sessionId === sessionId && now - old.at < RECORD_REFRESH_MS) {
      next.set(pane.paneId, old);
      continue;
    }
    const record: WorkRecord = { command, screen: screenExcerpt(pane.screen()), at: now };
    if (sessionId) record.sessionId = sessionId;
    next.set(pane.paneId, record);
    changed = true;
  }
  if (!changed && next.size === previous.size && [...next.keys()].every((id) => previous.has(id))) return previous;
  return next;
}

/**
 * The panes whose foreground command differs from the previous look (a new one included). The
 * first look has nothing to compare with: what already ran when the window opened started nothing.
 */
export function startedCommands(
  before: ReadonlyMap<number, string> | null,
  commands: ReadonlyMap<number, string>,
  panes: readonly WorkPane[],
): [paneId: number, command: string][] {
  if (!before) return [];
  return panes.flatMap((pane): [number, string][] => {
    const command = pane.ptyId === null ? undefined : commands.get(pane.ptyId);
    return pane.ptyId !== null && command !== undefined && before.get(pane.ptyId) !== command ? [[pane.paneId, command]] : [];
  });
}

export interface WorkRecordSource {
  panes(): WorkPane[];
  records(): ReadonlyMap<number, WorkRecord>;
  setRecords(records: ReadonlyMap<number, WorkRecord>): void;
  claudeIdOf(ptyId: number): string | undefined;
  /** A pane's foreground command changed (or appeared) since the previous look. */
  onCommandStart(paneId: number, command: string): void;
}

/** Polls from the window's start until it closes; a failed poll skips its turn. */
export function useWorkRecords(source: WorkRecordSource, port: ClaudePort = bridgeClaudePort): void {
  const latest = useRef(source);
  latest.current = source;
  useEffect(() => {
    let stopped = false;
    let before: Map<number, string> | null = null;
    const look = async () => {
      let commands: Map<number, string>;
      try {
        commands = await port.foregroundCommands();
      } catch {
        return;
      }
      if (stopped) return;
      const src = latest.current;
      const panes = src.panes();
      for (const [paneId, command] of startedCommands(before, commands, panes)) src.onCommandStart(paneId, command);
      before = commands;
      const records = src.records();
      const next = nextWorkRecords(records, panes, commands, src.claudeIdOf, Date.now());
      if (next !== records) src.setRecords(next);
    };
    void look();
    const timer = setInterval(() => void look(), WORK_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [port]);
}
