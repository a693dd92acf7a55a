// Keeps the remote hub's view of this window current: its panes, the profile list, screen snapshots,
// the sizes phones choose, and (in the main window) the tabs and profiles phones ask for.
import { useEffect, useRef } from "react";
import { useSubscription } from "../workspace/subscription";
import { fittedSerialize, snapshotData } from "./fittedSerialize";
import type { PaneLook } from "./paneLook";
import {
  answerSnapshot,
  onNewTab,
  onResize,
  onSetProfile,
  onSnapshot,
  setPane,
  setProfiles,
  type PaneMeta,
  type ProfileEntry,
} from "./remoteBridge";

export interface PublishedPane {
  paneId: number;
  /** Null before the pane's first session. */
  ptyId: number | null;
  /** The pane's own title; "" when none. */
  paneTitle: string;
  tabLabel: string;
  tabIndex: number;
  running: boolean;
}

export interface SizeLender {
  serialize(scrollback: number): string;
  setSizeOverride(size: { cols: number; rows: number } | null): void;
}

export interface PublishingInputs {
  entries: readonly PublishedPane[];
  focusedPaneId: number | null;
  iconOf(paneId: number): string;
  profileIdOf(paneId: number): string;
  profiles: readonly ProfileEntry[];
  controllerOf(paneId: number): SizeLender | undefined;
  lookOf(paneId: number): Promise<PaneLook>;
  addTab(profileId?: string): void;
  setPaneProfile(paneId: number, profileId: string): void;
  /** Only the main window opens tabs and switches profiles for phones. */
  isMainWindow: boolean;
}

/** A longer icon is an embedded picture, too large to send with every list. */
const ICON_LIMIT = 120_000;
const ignore = () => {};

export function iconForPhone(icon: string): string {
  const trimmed = icon.trim();
  return trimmed.length > ICON_LIMIT ? "" : trimmed;
}

function metaOf(entry: PublishedPane, inputs: PublishingInputs): PaneMeta {
  const { paneId, paneTitle, tabLabel } = entry;
  return {
    title: paneTitle !== "" && paneTitle !== tabLabel ? paneTitle : tabLabel,
    running: entry.running,
    focused: inputs.focusedPaneId === paneId,
    tab: tabLabel,
    tabIndex: entry.tabIndex,
    icon: iconForPhone(inputs.iconOf(paneId)),
    profileId: inputs.profileIdOf(paneId),
  };
}

/** Sends only what changed since the last render, so a re-render sends nothing. */
function usePanePublishing(inputs: PublishingInputs): void {
  const sent = useRef(new Map<number, string>());
  useEffect(() => {
    const live = new Set<number>();
    for (const entry of inputs.entries) {
      if (entry.ptyId === null) continue;
      live.add(entry.ptyId);
      const meta = metaOf(entry, inputs);
      const text = JSON.stringify(meta);
      if (sent.current.get(entry.ptyId) === text) continue;
      sent.current.set(entry.ptyId, text);
      setPane(entry.ptyId, meta).catch(ignore);
    }
    for (const id of [...sent.current.keys()]) if (!live.has(id)) sent.current.delete(id);
  });
}

/** Every window sends the same list; only a changed list is sent again. */
function useProfilePublishing(profiles: readonly ProfileEntry[]): void {
  const sent = useRef<string | null>(null);
  useEffect(() => {
    const list = profiles.map(({ id, name, icon }) => ({ id, name, icon: iconForPhone(icon) }));
    const text = JSON.stringify(list);
    if (sent.current === text) return;
    sent.current = text;
    setProfiles(list).catch(ignore);
  }, [profiles]);
}

/**
 * Answers for a pane of this window only: another window may hold it, and an empty answer from here
 * would win over its screen. A pane here that cannot be serialized answers empty at once, so the
 * phone falls back to the replay without waiting.
 */
async function answerFor(inputs: PublishingInputs, id: number, req: number): Promise<void> {
  const entry = inputs.entries.find((e) => e.ptyId === id);
  if (!entry) return;
  const controller = inputs.controllerOf(entry.paneId);
  const text = controller ? fittedSerialize((scrollback) => controller.serialize(scrollback)) : "";
  if (text === "") return void answerSnapshot(req, "", null).catch(ignore);
  const look = await inputs.lookOf(entry.paneId).catch(() => null);
  await answerSnapshot(req, snapshotData(text), look).catch(ignore);
}

export function usePublishing(inputs: PublishingInputs): void {
  const latest = useRef(inputs);
  latest.current = inputs;
  usePanePublishing(inputs);
  useProfilePublishing(inputs.profiles);

  const paneOf = (id: number) => latest.current.entries.find((e) => e.ptyId === id);
  useSubscription(onSnapshot, ({ id, req }) => void answerFor(latest.current, id, req));
  useSubscription(onResize, ({ id, cols, rows }) => {
    const entry = paneOf(id);
    const controller = entry && latest.current.controllerOf(entry.paneId);
    controller?.setSizeOverride(cols > 0 && rows > 0 ? { cols, rows } : null);
  });
  useSubscription(onNewTab, (profileId) => {
    if (latest.current.isMainWindow) latest.current.addTab(profileId || undefined);
  });
  useSubscription(onSetProfile, ({ id, profileId }) => {
    const entry = paneOf(id);
    if (latest.current.isMainWindow && entry && profileId !== "") latest.current.setPaneProfile(entry.paneId, profileId);
  });
}
