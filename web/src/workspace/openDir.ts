// A folder named on the command line opens as a new tab: the first launch's folder is taken once
// when the workspace starts, a later launch's folder arrives as an "open-dir" event for this window.
// One handed over while no page was connected waits in the core: taken again when the bridge is back.
import { useEffect, useRef } from "react";
import { invoke, listen, RECONNECTED_EVENT } from "../bridge";
import { useSubscription } from "./subscription";

export interface OpenDirBridge {
  takeOpenDir: () => Promise<string | null>;
  onOpenDir: (handler: (folder: unknown) => void) => Promise<() => void>;
  onReconnected: (handler: (payload: unknown) => void) => Promise<() => void>;
}

const bridgeOpenDir: OpenDirBridge = {
  takeOpenDir: () => invoke<string | null>("take_open_dir"),
  onOpenDir: (handler) => listen<unknown>("open-dir", handler),
  onReconnected: (handler) => listen<unknown>(RECONNECTED_EVENT, handler),
};

export function useOpenDir(openTab: (folder: string) => void, bridge: OpenDirBridge = bridgeOpenDir): void {
  const latest = useRef(openTab);
  latest.current = openTab;

  const open = (folder: unknown) => {
    if (typeof folder === "string" && folder !== "") latest.current(folder);
  };
  const stopped = useRef(false);
  const take = () =>
    void bridge.takeOpenDir().then(
      (folder) => {
        if (!stopped.current) open(folder);
      },
      () => {},
    );
  useEffect(() => {
    stopped.current = false;
    take();
    return () => {
      stopped.current = true;
    };
    // Taken once per bridge; `open` reads the latest callback.
  }, [bridge]);
  useSubscription(bridge.onOpenDir, open);
  useSubscription(bridge.onReconnected, take);
}
