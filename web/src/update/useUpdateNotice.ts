// The update notice of a window: check at start, download and install with progress, restart.
import { useCallback, useMemo, useRef, useState } from "react";
import { invoke, listen, restartApp } from "../bridge";
import { percentOf, stepOf, UPDATE_PROGRESS_EVENT, type DownloadCount } from "./updateProgress";

export type UpdatePhase =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "available"; version: string }
  | { kind: "downloading"; version: string; progress: number }
  | { kind: "ready"; version: string }
  | { kind: "error" };

const VISIBLE = new Set<UpdatePhase["kind"]>(["available", "downloading", "ready", "error"]);

/** The offered version of update_check's answer; none for no update or a malformed answer. */
function offeredVersion(answer: unknown): string | null {
  if (typeof answer !== "object" || answer === null) return null;
  const { version } = answer as Record<string, unknown>;
  return typeof version === "string" && version !== "" ? version : null;
}

export function useUpdateNotice() {
  const [phase, setPhase] = useState<UpdatePhase>({ kind: "idle" });
  const offered = useRef<string | null>(null);

  const checkOnStartup = useCallback(async () => {
    setPhase({ kind: "checking" });
    try {
      const version = offeredVersion(await invoke<unknown>("update_check"));
      offered.current = version;
      setPhase(version ? { kind: "available", version } : { kind: "idle" });
    } catch {
      setPhase({ kind: "idle" });
    }
  }, []);

  const download = useCallback(async () => {
    const version = offered.current;
    if (!version) return;
    offered.current = null;
    setPhase({ kind: "downloading", version, progress: 0 });
    let count: DownloadCount = { total: 0, received: 0 };
    let stop = () => {};
    const end = (next: UpdatePhase) => {
      stop();
      setPhase(next);
    };
    stop = await listen<unknown>(UPDATE_PROGRESS_EVENT, (payload) => {
      const step = stepOf(count, payload);
      if (step.kind === "count") {
        count = step.count;
        setPhase({ kind: "downloading", version, progress: percentOf(count) });
      } else if (step.kind === "finished") end({ kind: "ready", version });
      else if (step.kind === "failed") end({ kind: "error" });
    });
    try {
      await invoke<void>("update_download_and_install");
    } catch {
      end({ kind: "error" });
    }
  }, []);

  const applyAndRestart = useCallback(() => {
    restartApp().catch(() => {});
  }, []);

  const dismiss = useCallback(() => setPhase({ kind: "idle" }), []);

  return useMemo(
    () => ({ phase, visible: VISIBLE.has(phase.kind), checkOnStartup, download, applyAndRestart, dismiss }),
    [phase, checkOnStartup, download, applyAndRestart, dismiss],
  );
}
