// Each pane's activity: a busy session that printed lately is running; an unread notice is awaiting
// or finished.
import { useEffect, useMemo, useRef, useState } from "react";
import { invoke } from "../bridge";
import type { PaneActivity } from "./titlebar/activity";

/** Output this recent from a busy session counts as running. */
export const RUNNING_OUTPUT_MS = 3000;
export const BUSY_POLL_MS = 1500;
/** Lets running turn idle (and output turn running) without a new event. */
const TICK_MS = 1000;

export interface LivePane {
  paneId: number;
  ptyId: number | null;
}

/** Unread notices by pane: "ask" when the program waits for the user, another kind otherwise. */
export type UnreadMap = ReadonlyMap<number, string>;

const unreadState = (kind: string): PaneActivity => (kind === "ask" ? "awaiting" : "finished");

/** Every live pane's state, then the panes that only the unread notices know. */
export function activityMap(
  live: readonly LivePane[],
  now: number,
  busy: ReadonlySet<number>,
  lastOutput: ReadonlyMap<number, number>,
  unread: UnreadMap,
): Map<number, PaneActivity> {
  const states = new Map<number, PaneActivity>();
  for (const { paneId } of live) {
    const kind = unread.get(paneId);
    const printed = lastOutput.get(paneId);
    if (kind !== undefined) states.set(paneId, unreadState(kind));
    else states.set(paneId, busy.has(paneId) && printed !== undefined && now - printed < RUNNING_OUTPUT_MS ? "running" : "idle");
  }
  for (const [paneId, kind] of unread) if (!states.has(paneId)) states.set(paneId, unreadState(kind));
  return states;
}

/** The live panes whose session the busy reply names; null for a reply that is not a list of ids. */
export function busyPanes(live: readonly LivePane[], reply: unknown): Set<number> | null {
  if (!Array.isArray(reply)) return null;
  const ids = new Set(reply.filter((id): id is number => Number.isInteger(id)));
  return new Set(live.filter((p) => p.ptyId !== null && ids.has(p.ptyId)).map((p) => p.paneId));
}

const sameSet = (a: ReadonlySet<number>, b: ReadonlySet<number>) => a.size === b.size && [...a].every((id) => b.has(id));
const sameStates = (a: ReadonlyMap<number, PaneActivity>, b: ReadonlyMap<number, PaneActivity>) =>
  a.size === b.size && [...a].every(([paneId, state]) => b.get(paneId) === state);

const NO_UNREAD: UnreadMap = new Map();

export interface ActivityTracker {
  activity: ReadonlyMap<number, PaneActivity>;
  /** Some pane's shell runs a program, as of the last poll. */
  anyRunning: boolean;
  /** For every output batch of a pane. */
  noteOutput(paneId: number): void;
  /** When a pane's session ends. */
  forgetPane(paneId: number): void;
}

/**
 * Polls the busy sessions for the workspace's life. Output times stay outside rendering state, so a
 * pane's output re-renders nothing; the tick picks them up, and re-renders only when some pane's
 * state changed, so an idle window does no work each second.
 */
export function useActivityTracker(
  livePanes: () => readonly LivePane[],
  unread: UnreadMap = NO_UNREAD,
  queryBusy: () => Promise<unknown> = () => invoke<unknown>("pty_busy_ids"),
): ActivityTracker {
  const [busy, setBusy] = useState<ReadonlySet<number>>(() => new Set());
  const [tick, setTick] = useState(0);
  const lastOutput = useRef(new Map<number, number>());
  const latest = useRef({ livePanes, queryBusy, busy, unread });
  latest.current = { livePanes, queryBusy, busy, unread };
  const shown = useRef<ReadonlyMap<number, PaneActivity>>(new Map());

  useEffect(() => {
    let stopped = false;
    const poll = () =>
      latest.current.queryBusy().then(
        (reply) => {
          const next = stopped ? null : busyPanes(latest.current.livePanes(), reply);
          if (next) setBusy((now) => (sameSet(now, next) ? now : next));
        },
        () => {},
      );
    void poll();
    const polls = setInterval(poll, BUSY_POLL_MS);
    const ticks = setInterval(() => {
      const { livePanes: live, busy: busyNow, unread: unreadNow } = latest.current;
      const next = activityMap(live(), Date.now(), busyNow, lastOutput.current, unreadNow);
      if (!sameStates(next, shown.current)) setTick((n) => n + 1);
    }, TICK_MS);
    return () => {
      stopped = true;
      clearInterval(polls);
      clearInterval(ticks);
    };
  }, []);

  const activity = useMemo(
    () => activityMap(latest.current.livePanes(), Date.now(), busy, lastOutput.current, unread),
    // The tick stands for the clock and the output times.
    [busy, tick, unread],
  );
  shown.current = activity;
  const operations = useMemo(
    () => ({
      noteOutput: (paneId: number) => void lastOutput.current.set(paneId, Date.now()),
      forgetPane: (paneId: number) => {
        lastOutput.current.delete(paneId);
        setBusy((now) => {
          if (!now.has(paneId)) return now;
          const next = new Set(now);
          next.delete(paneId);
          return next;
        });
      },
    }),
    [],
  );
  return { activity, anyRunning: busy.size > 0, ...operations };
}
