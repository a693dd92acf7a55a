// The native side bounds each profile's log of one day by the page's setting.
import { useEffect } from "react";
import { invoke } from "../bridge";

export type SetLogDayLimit = (bytes: number) => Promise<unknown>;

const bridgeSetLogDayLimit: SetLogDayLimit = (bytes) => invoke("termlog_set_day_limit", { bytes });

/** Tells the native side the limit when the window starts and whenever the setting changes. */
export function useLogDayLimit(mib: number, set: SetLogDayLimit = bridgeSetLogDayLimit): void {
  useEffect(() => {
    set(mib * 2 ** 20).catch(() => {});
  }, [mib, set]);
}
