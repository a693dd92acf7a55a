import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../settings/settingsRecords";
import { useSettingsState } from "../settings/useSettings";
import { recordingController } from "../terminal/testing/recordingController";
import { fakeForegroundCommands, fakeRunning } from "./testing/fakeRunning";
import { useWorkspace, type Workspace } from "./useWorkspace";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let current: { workspace: Workspace; activeProfile: string };

function Probe() {
  const settings = useSettingsState();
  current = { workspace: useWorkspace(settings, fakeForegroundCommands), activeProfile: settings.profileStore.activeId };
  return null;
}


const profile = (id: string, cwd: string) => ({ id, name: id.toUpperCase(), settings: { ...DEFAULT_PROFILE_SETTINGS, cwd }, createdAt: 0 });
const run = (step: (w: Workspace) => unknown) => act(() => void step(current.workspace));
/** As run, and lets the workspace's question to the core be answered. */
const runAsked = (step: (w: Workspace) => unknown) => act(async () => void step(current.workspace));

beforeEach(() => {
  localStorage.clear();
  fakeRunning.clear();
  localStorage.setItem(
    "ormavel.profiles.v1",
    JSON.stringify({ profiles: [profile("plain", ""), profile("work", "~/work"), profile("here", "/home/u/src/")], activeId: "plain" }),
  );
  root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe />));
});

afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

describe("pane facts of the workspace", () => {
  const pane = () => current.workspace.layout.tabs[0].activePane;

  function withTerminal(): string[] {
    const written: string[] = [];
    run((w) => {
      w.handleControllerChange(pane(), recordingController(written, pane()));
      w.handlePaneCwd(pane(), "/home/u/src");
    });
    return written;
  }

  it("switches an idle pane's profile by typing the change of folder", async () => {
    const written = withTerminal();
    await runAsked((w) => w.switchPaneProfile(pane(), "work"));
    expect(current.workspace.paneProfileId(pane())).toBe("work");
    expect(current.activeProfile).toBe("work");
    expect(written).toEqual([`cd "$HOME"/'work'\n`]);
  });

  it("switches without typing when the profile starts where the pane already is", () => {
    const written = withTerminal();
    run((w) => w.switchPaneProfile(pane(), "here"));
    run((w) => w.switchPaneProfile(pane(), "plain"));
    expect(current.workspace.paneProfileId(pane())).toBe("plain");
    expect(written).toEqual([]);
  });

  it("asks before moving a pane that runs a program; cancel keeps the profile, confirm starts a new session there", async () => {
    const written = withTerminal();
    fakeRunning.set(pane(), "vim");
    await runAsked((w) => w.switchPaneProfile(pane(), "work"));
    expect(current.workspace.pendingProfileMove).toEqual({ paneId: pane(), profileId: "work", dir: "~/work", profileName: "WORK" });
    run((w) => w.cancelProfileMove());
    expect(current.workspace.pendingProfileMove).toBeNull();
    expect(current.workspace.paneProfileId(pane())).toBe("plain");

    await runAsked((w) => w.switchPaneProfile(pane(), "work"));
    run((w) => w.confirmProfileMove());
    expect(current.workspace.paneProfileId(pane())).toBe("work");
    expect(current.workspace.facts.paneGen.get(pane())).toBe(1);
    expect(current.workspace.facts.runningPanes.has(pane())).toBe(false);
    expect(current.workspace.paneStartFolder(pane())).toBe("~/work");
    expect(written).toEqual([]);
  });

  it("sends text to the active pane, asking first while it runs a program", async () => {
    expect(current.workspace.sendToActivePane("ls", true)).toBe(false);
    const written = withTerminal();
    await runAsked((w) => expect(w.sendToActivePane("ls\n\n", true)).toBe(true));
    run((w) => w.sendToActivePane("draft", false));
    expect(written).toEqual(["ls\n", "draft"]);

    fakeRunning.set(pane(), "sleep");
    await runAsked((w) => expect(w.sendToActivePane("make\n", true)).toBe(true));
    vi.useFakeTimers();
    expect(current.workspace.pendingBusyRun).toEqual({ command: "make", paneId: pane() });
    run((w) => w.confirmBusyRun());
    expect(written.slice(2)).toEqual(["\x03"]);
    vi.advanceTimersByTime(249);
    expect(written.slice(2)).toEqual(["\x03"]);
    vi.advanceTimersByTime(1);
    expect(written.slice(2)).toEqual(["\x03", "make\n"]);
  });

  it("gives a split pane the profile of the pane it came from", () => {
    run((w) => w.setPaneProfile(pane(), "work"));
    run((w) => w.setActivePane(0, pane()));
    run((w) => w.splitActivePane("row"));
    expect(current.workspace.paneProfileId(pane())).toBe("work");
    expect(current.workspace.paneStartFolder(pane())).toBeUndefined();
  });
});
