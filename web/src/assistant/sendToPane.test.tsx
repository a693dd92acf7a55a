import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useSettingsState } from "../settings/useSettings";
import { fakeForegroundCommands, fakeRunning } from "../workspace/testing/fakeRunning";
import { useWorkspace, type Workspace } from "../workspace/useWorkspace";
import { sendToPane, type SendOutcome } from "./sendToPane";
import { twoRecordedPanes } from "./testing/recordedPanes";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let workspace: Workspace;
const written = new Map<number, string[]>();

function Probe() {
  workspace = useWorkspace(useSettingsState(), fakeForegroundCommands);
  return null;
}

/** Two panes with terminals; the second one is active. */
const twoPanes = () => twoRecordedPanes(() => workspace, written);

beforeEach(() => {
  localStorage.clear();
  written.clear();
  fakeRunning.clear();
  root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe />));
});
afterEach(() => act(() => root.unmount()));

describe("sending a command to the pane it was asked from", () => {
  it("writes into that pane even when another is active, and says when the pane is gone", async () => {
    const [first, second] = twoPanes();
    expect(await sendToPane(workspace, first, "ls -la", true)).toBe("sent");
    expect(await sendToPane(workspace, first, "draft", false)).toBe("sent");
    expect(written.get(first)).toEqual(["ls -la\n", "draft"]);
    expect(written.get(second)).toEqual([]);
    act(() => workspace.handleControllerChange(first, null));
    expect(await sendToPane(workspace, first, "ls", true)).toBe("gone");
    expect(written.get(second)).toEqual([]);
  });

  it("waits for the busy pane's question and answers with the user's choice", async () => {
    const [first] = twoPanes();
    fakeRunning.set(first, "sleep");
    let answer: SendOutcome | undefined;
    await act(async () => void sendToPane(workspace, first, "make", true).then((a) => (answer = a)));
    expect(workspace.pendingBusyRun).toEqual({ command: "make", paneId: first });
    act(() => workspace.cancelBusyRun());
    await act(async () => {});
    expect(answer).toBe("cancelled");

    await act(async () => void sendToPane(workspace, first, "make", true).then((a) => (answer = a)));
    act(() => workspace.confirmBusyRun());
    await act(async () => {});
    expect(answer).toBe("sent");
    expect(written.get(first)!.slice(0, 1)).toEqual(["\x03"]); // the command follows a moment later
  });

  it("never runs a critical command without the tick, nor one with a slot left; types in the one with the slot, the critical one only ticked", async () => {
    const [first] = twoPanes();
    const cases: [string, boolean, boolean, SendOutcome][] = [
      ["rm -rf build", true, false, "sent"],
      ["find / -maxdepth 0", true, false, "cancelled"],
      ["find / -maxdepth 0", true, true, "sent"],
      ["cp {file} b", true, true, "cancelled"],
      ["find / -maxdepth 0", false, false, "cancelled"],
      ["find / -maxdepth 0", false, true, "sent"],
      ["cp {file} b", false, false, "sent"],
    ];
    for (const [command, execute, ackCritical, outcome] of cases) {
      expect(await sendToPane(workspace, first, command, execute, { ackCritical }), command).toBe(outcome);
    }
    expect(written.get(first)).toEqual(["rm -rf build\n", "find / -maxdepth 0\n", "find / -maxdepth 0", "cp {file} b"]);

    // A busy pane's question never shows for a command that may not run.
    fakeRunning.set(first, "sleep");
    expect(await sendToPane(workspace, first, "find / -maxdepth 0", true)).toBe("cancelled");
    expect(workspace.pendingBusyRun).toBeNull();
  });

  it("strips control characters from what reaches the shell", async () => {
    const [first] = twoPanes();
    await sendToPane(workspace, first, "echo hi\x1b\r\x15; ls", true);
    expect(written.get(first)).toEqual(["echo hi; ls\n"]);
  });
});
