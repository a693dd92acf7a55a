// Some time after a window starts, old terminal logs and the snapshots of panes gone for good are deleted.
import { useEffect, useRef } from "react";
import { readPaneUuid } from "../terminal/paneIdentity";
import { bridgeRecordStore, type RecordStore } from "../terminal/recordCommands";
import { leafIds } from "./layoutTree";
import type { Tab } from "./workspaceLayout";

/** Late enough that the window's panes have made themselves known to the store. */
const SWEEP_DELAY_MS = 15_000;
const ignore = () => {};

/** Once per workspace, with the tabs and the preference as they are when the delay ends. */
export function useRecordSweep(tabs: readonly Tab[], logKeepDays: number, store: RecordStore = bridgeRecordStore): void {
  const latest = useRef({ tabs, logKeepDays });
  latest.current = { tabs, logKeepDays };

  useEffect(() => {
    const timer = setTimeout(() => {
      const { tabs, logKeepDays } = latest.current;
      store.sweepLogs(logKeepDays).catch(ignore);
      const keep = tabs.flatMap((tab) => leafIds(tab.root).flatMap((paneId) => readPaneUuid(paneId) ?? []));
      // The native side also keeps the snapshots of the other open windows.
      if (keep.length > 0) store.sweepScreens(keep).catch(ignore);
    }, SWEEP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [store]);
}
