import { useL } from "../../i18n/LangProvider";
import type { PaneActivity } from "./activity";

/** A pane's activity: a ring while running, a dot while awaiting, a check when finished, nothing when idle. */
export function ActivityMark({ state, floating = false }: { state: PaneActivity; floating?: boolean }) {
  const { L } = useL();
  if (state === "idle") return null;
  const title = {
    running: L("このターミナルで処理中です", "Running in this terminal"),
    awaiting: L("返事を待っています", "Waiting for your reply"),
    finished: L("処理が終わりました", "Finished"),
  }[state];
  return (
    <span className={`activity-mark activity-${state}${floating ? " activity-floating" : ""}`} title={title} role="img" aria-label={title}>
      {state === "finished" ? "✓" : null}
    </span>
  );
}
