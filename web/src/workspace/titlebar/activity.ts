// What a pane is doing, as the marks on panes and tabs show it.
import { L } from "../../i18n/language";

export type PaneActivity = "idle" | "running" | "awaiting" | "finished";

/** A tab shows the most urgent state among its panes. */
export function tabActivity(paneIds: readonly number[], activityOf: ReadonlyMap<number, PaneActivity>): PaneActivity {
  const states = new Set(paneIds.map((id) => activityOf.get(id) ?? "idle"));
  return (["awaiting", "finished", "running"] as const).find((state) => states.has(state)) ?? "idle";
}

export function activityLabel(state: PaneActivity): string {
  switch (state) {
    case "running":
      return L("処理中", "Running");
    case "awaiting":
      return L("確認待ち", "Waiting");
    case "finished":
      return L("完了", "Done");
    case "idle":
      return L("待機", "Idle");
  }
}
