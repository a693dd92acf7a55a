// Two panes whose terminals keep what is written to them, for tests of sending text to a pane.
import { act } from "react";
import { recordingController } from "../../terminal/testing/recordingController";
import type { Workspace } from "../../workspace/useWorkspace";
import { activeTab } from "../../workspace/workspaceLayout";

/**
 * Splits the active pane in two and gives each a terminal that records into written (by pane id);
 * the new, second pane is active. Each terminal's session id is its pane id. workspace() reads the workspace of the latest render.
 */
export function twoRecordedPanes(workspace: () => Workspace, written: Map<number, string[]>): [number, number] {
  const activePane = () => activeTab(workspace().layout).activePane;
  const attach = (paneId: number) => {
    const lines: string[] = [];
    written.set(paneId, lines);
    act(() => workspace().handleControllerChange(paneId, recordingController(lines, paneId)));
  };
  const first = activePane();
  attach(first);
  act(() => workspace().splitActivePane("row"));
  const second = activePane();
  attach(second);
  return [first, second];
}
