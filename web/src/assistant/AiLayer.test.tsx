import { act, useMemo, useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useEnglishRoot } from "../settings/panelTestKit";
import { useSettingsState } from "../settings/useSettings";
import { createKeyHandler, useWindowKeys } from "../workspace/keyHandler";
import { KEYBINDINGS_KEY, useKeybindings } from "../workspace/keybindings";
import { useOverlays } from "../workspace/overlays";
import { fakeForegroundCommands, fakeRunning } from "../workspace/testing/fakeRunning";
import { useWorkspace, type Workspace } from "../workspace/useWorkspace";
import { activeTab } from "../workspace/workspaceLayout";
import type { AiCommands, AiProposal } from "./aiCommands";
import { AiLayer } from "./AiLayer";
import { twoRecordedPanes } from "./testing/recordedPanes";
import { useAiInput, type AiInput } from "./useAiInput";

const page = useEnglishRoot();

/** A reply the test hands out when it chooses. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

let workspace: Workspace;
let ai: AiInput;
let replies: ReturnType<typeof deferred<AiProposal>>[];
let commands: AiCommands & { generate: ReturnType<typeof vi.fn>; explain: ReturnType<typeof vi.fn> };
let ran: string[];
const written = new Map<number, string[]>();

/** The workspace, its key handler on the window (with Ctrl+Enter and Ctrl+Shift+Enter bound) and the assistant. */
function Host() {
  const settings = useSettingsState();
  const state = { workspace: useWorkspace(settings, fakeForegroundCommands), overlays: useOverlays(), keybindings: useKeybindings() };
  const input = useAiInput(settings.appPrefs.aiInputMode);
  workspace = state.workspace;
  ai = input;
  const latest = useRef(state);
  latest.current = state;
  const handleKey = useMemo(
    () =>
      createKeyHandler(() => ({
        ...latest.current.keybindings,
        overlays: latest.current.overlays,
        dispatch: (a) => void ran.push(a),
        keyboardBack: () => {},
      })),
    [],
  );
  useWindowKeys(handleKey);
  const panes = useMemo(
    () => ({
      activePane: () => activeTab(latest.current.workspace.layout).activePane,
      sendToPane: (paneId: number, text: string, execute: boolean) => latest.current.workspace.sendToPane(paneId, text, execute),
    }),
    [],
  );
  return (
    <AiLayer input={input} prefs={settings.appPrefs} workspace={panes} startGuide={() => {}} startCuratedGuide={() => {}} focusActive={() => {}} commands={commands} />
  );
}

/** Sending asks the core what the pane runs; that and what follows are promises only, so a task after them sees their end. */
const afterPromises = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

/** Two panes with terminals; the first is active again. */
function twoPanes(): [number, number] {
  const [first, second] = twoRecordedPanes(() => workspace, written);
  act(() => workspace.setActivePane(workspace.layout.tabs[0].id, first));
  return [first, second];
}

beforeEach(async () => {
  localStorage.setItem(KEYBINDINGS_KEY, JSON.stringify({ zoom_pane: "ctrl+shift+enter", clear_terminal: "ctrl+enter" }));
  ran = [];
  written.clear();
  fakeRunning.clear();
  replies = [];
  commands = {
    generate: vi.fn(() => {
      const reply = deferred<AiProposal>();
      replies.push(reply);
      return reply.promise;
    }),
    explain: vi.fn(async () => ({ command: "mkdir missing", explanation: "It was missing." })),
    ask: async () => "An answer only.",
    toolInstalled: async () => false,
    ollamaInstalled: async () => false,
    ollamaStart: async () => {},
    ollamaPing: async () => false,
  };
  await page.render(<Host />);
});

afterEach(() => vi.useRealTimers());

const $ = <T extends Element>(selector: string) => page.host.querySelector<T>(selector);
const input = () => $<HTMLTextAreaElement>('[data-testid="ai-input"]')!;
const card = () => $<HTMLTextAreaElement>(".ai-command");
const runButton = () => $<HTMLButtonElement>(".ai-run")!;
const tick = () => $<HTMLInputElement>(".ai-ack input");
const button = (text: string) => [...page.host.querySelectorAll("button")].find((b) => b.textContent === text)!;

function typeInto(field: HTMLTextAreaElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function press(target: Element, key: string, mods: KeyboardEventInit = {}) {
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods })));
}

/** Types a request and presses Enter; the reply comes when the test resolves it. */
function ask(text: string) {
  act(() => input().focus());
  typeInto(input(), text);
  press(input(), "Enter");
}

async function answer(command: string, explanation = "Explained.") {
  await act(async () => replies.at(-1)!.resolve({ command, explanation }));
}

describe("the assistant bar", () => {
  it("sends a late reply's command to the pane it was asked from, not the one active now", async () => {
    const [first, second] = twoPanes();
    ask("greet me");
    expect(commands.generate).toHaveBeenCalledWith("greet me");
    act(() => workspace.setActivePane(workspace.layout.tabs[0].id, second));
    await answer("echo hello");
    await act(async () => runButton().click());
    expect(written.get(first)).toEqual(["echo hello\n"]);
    expect(written.get(second)).toEqual([]);
    expect(card()).toBeNull();
  });

  it("cleans control characters out of a reply, so the card shows what the pane gets", async () => {
    const [first] = twoPanes();
    ask("clear it");
    await answer("echo a\x1b[2J\rb\x15c\td\ne");
    expect(card()!.value).toBe("echo a[2Jbc\td\ne");
    expect(card()!.rows).toBe(2);
    await act(async () => button("Send to terminal Ctrl+Shift+Enter").click());
    expect(written.get(first)).toEqual(["echo a[2Jbc\td\ne"]);
  });

  describe("runs a command only when it may run, by every route", () => {
    const levels = [
      ["warn", "rm -rf build", false, true],
      ["critical unticked", "find / -maxdepth 0", false, false],
      ["critical ticked", "find / -maxdepth 0", true, true],
      ["placeholder", "cp {file} backup", false, false],
    ] as const;
    const routes = {
      "the Run button": () => runButton().click(),
      "Ctrl+Enter in the card": () => press(card()!, "Enter", { ctrlKey: true }),
      "Ctrl+Enter in the input": () => press(input(), "Enter", { ctrlKey: true }),
    };

    it.each(Object.keys(routes).flatMap((route) => levels.map((level) => [route, ...level] as const)))(
      "%s with a %s command",
      async (route, _level, command, ticked, runs) => {
        const [first] = twoPanes();
        ask("do it");
        await answer(command);
        if (ticked) act(() => tick()!.click());
        expect(runButton().disabled).toBe(!runs);
        await act(async () => routes[route as keyof typeof routes]());
        await afterPromises();
        expect(written.get(first)).toEqual(runs ? [`${command}\n`] : []);
        expect(commands.generate).toHaveBeenCalledTimes(1);
        expect(ran).toEqual([]);
      },
    );

    it.each(levels)("the busy pane's confirmation with a %s command", async (_level, command, ticked, runs) => {
      const [first] = twoPanes();
      fakeRunning.set(first, "sleep");
      ask("do it");
      await answer(command);
      if (ticked) act(() => tick()!.click());
      await act(async () => press(card()!, "Enter", { ctrlKey: true }));
      await afterPromises();
      expect(workspace.pendingBusyRun).toEqual(runs ? { command, paneId: first } : null);
      if (runs) await act(async () => workspace.confirmBusyRun());
      // The interrupt at once; the command a moment later, once the program has had it.
      expect(written.get(first)!.slice(0, 1)).toEqual(runs ? ["\x03"] : []);
      if (runs) await vi.waitFor(() => expect(written.get(first)).toEqual(["\x03", `${command}\n`]), { timeout: 30_000 });
    });
  });

  it("takes the tick away on every change of the command: an edit, a new reply", async () => {
    twoPanes();
    ask("look at the root");
    await answer("find / -maxdepth 0");
    act(() => tick()!.click());
    expect(runButton().disabled).toBe(false);
    typeInto(card()!, "find / -maxdepth 1");
    expect(tick()!.checked).toBe(false);

    act(() => tick()!.click());
    press(input(), "Enter");
    await answer("find / -maxdepth 0");
    expect(tick()!.checked).toBe(false);
    expect(runButton().disabled).toBe(true);

    // A failure shows the native message as received; closing the card empties it.
    press(input(), "Enter");
    await act(async () => replies.at(-1)!.reject("Ollamaへの接続に失敗しました"));
    expect($(".ai-error-message")!.textContent).toBe("Ollamaへの接続に失敗しました");
    await act(async () => $<HTMLButtonElement>(".ai-close")!.click());
    expect(card()).toBeNull();
  });

  it("types in with Ctrl+Shift+Enter ahead of the workspace's binding, a critical command only once ticked", async () => {
    const [first] = twoPanes();
    ask("look at the root");
    await answer("find / -maxdepth 0");
    expect(button("Send to terminal Ctrl+Shift+Enter").disabled).toBe(true);
    await act(async () => press(card()!, "Enter", { ctrlKey: true, shiftKey: true }));
    expect(written.get(first)).toEqual([]);
    act(() => tick()!.click());
    expect(button("Send to terminal Ctrl+Shift+Enter").disabled).toBe(false);
    await act(async () => press(card()!, "Enter", { ctrlKey: true, shiftKey: true }));
    expect(written.get(first)).toEqual(["find / -maxdepth 0"]);
    expect(ran).toEqual([]);
  });

  it("answers a recipe without the AI, and offers the install command when its program is missing", async () => {
    twoPanes();
    ask("clip.mp4 の音声を取り出したい");
    await act(async () => {});
    expect(card()!.value).toBe("sudo apt install ffmpeg");
    expect(page.host.textContent).toContain("This needs ffmpeg, but it was not found. Install it with the command below first.");
    expect(commands.generate).not.toHaveBeenCalled();

    press(input(), "Escape");
    ask("ファイル一覧");
    await act(async () => {});
    expect(card()!.value).toBe("ls -lah");
    expect(commands.generate).not.toHaveBeenCalled();
  });

  it("shows an answer without a command, and then Ctrl+Enter does nothing", async () => {
    const [first] = twoPanes();
    act(() => input().focus());
    typeInto(input(), "what is a pipe?");
    await act(async () => button("Ask").click());
    expect(page.host.textContent).toContain("An answer only.");
    expect(card()).toBeNull();
    expect($(".ai-run")).toBeNull();
    await act(async () => press(input(), "Enter", { ctrlKey: true }));
    expect(written.get(first)).toEqual([]);
  });

  it("explains the last failure from its tail, cut between whole characters, and fixes it in the pane that failed", async () => {
    const [first, second] = twoPanes();
    const failure = `$ make\n${"x".repeat(6000)}😀${"y".repeat(3999)}`;
    act(() => ai.handleCommandDone(second, 1, 2));
    act(() => ai.handleCommandFailed(second, 2, failure));
    expect($('[data-testid="ai-failure-chip"]')).not.toBeNull();
    await act(async () => button("✦ Why & how to fix").click());
    expect(commands.explain).toHaveBeenCalledWith("y".repeat(3999));
    expect($('[data-testid="ai-failure-chip"]')).toBeNull();
    expect(card()!.value).toBe("mkdir missing");
    await act(async () => runButton().click());
    expect(written.get(second)).toEqual(["mkdir missing\n"]);
    expect(written.get(first)).toEqual([]);

    // A later success anywhere takes a recorded failure away.
    act(() => ai.handleCommandFailed(first, 1, "$ false"));
    expect($('[data-testid="ai-failure-chip"]')).not.toBeNull();
    act(() => ai.handleCommandDone(second, 0.1, 0));
    expect($('[data-testid="ai-failure-chip"]')).toBeNull();
  });

  it("asks a failed question again once the local AI it started answers", async () => {
    vi.useFakeTimers();
    twoPanes();
    const ask = vi.fn().mockRejectedValueOnce("Ollamaへの接続に失敗しました").mockResolvedValueOnce("Now it answers.");
    Object.assign(commands, { ask, ollamaInstalled: async () => true, ollamaPing: async () => true });
    act(() => input().focus());
    typeInto(input(), "what is a pipe?");
    await act(async () => button("Ask").click());
    await act(async () => button("Start the local AI and try again").click());
    await act(async () => void (await vi.advanceTimersByTimeAsync(700)));
    expect(ask.mock.calls).toEqual([["what is a pipe?"], ["what is a pipe?"]]);
    expect(page.host.textContent).toContain("Now it answers.");
  });

  it("says so when the pane it was asked from is gone", async () => {
    const [first] = twoPanes();
    ask("greet me");
    act(() => workspace.handleControllerChange(first, null));
    await answer("echo hello");
    await act(async () => runButton().click());
    expect($(".ai-error-message")!.textContent).toBe("No active terminal found");
  });
});
