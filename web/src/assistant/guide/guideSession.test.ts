import { describe, expect, it, vi } from "vitest";
import type { SendOutcome } from "../sendToPane";
import { curatedSteps } from "./curatedGuides";
import { GuideSession } from "./guideSession";
import { historyText, pendingStep, readPlan, type GuideStep } from "./guideSteps";

const NO_PANE = "アクティブなターミナルが見つかりませんでした";
const BUSY = "前のコマンドがまだ実行中です。終わってから、もう一度この手順を実行してください。";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const plan = (...commands: string[]) => ({
  steps: commands.map((command) => ({ command, explanation: `why ${command}` })),
  done: false,
  message: "the plan",
});

/** A session over a window of panes 1 and 2; pane 1 is active unless changed. */
function setUp() {
  const window = { active: 1 as number | null, busy: new Set<number>(), outcome: "sent" as SendOutcome };
  const plans: Deferred<unknown>[] = [];
  const planCalls: [string, string][] = [];
  const runs: [number, string, boolean][] = [];
  const session = new GuideSession({
    plan: (goal, history) => {
      planCalls.push([goal, history]);
      const answer = deferred<unknown>();
      plans.push(answer);
      return answer.promise;
    },
    activePane: () => window.active,
    paneBusy: (paneId) => window.busy.has(paneId),
    run: async (paneId, command, ack) => {
      runs.push([paneId, command, ack]);
      return window.outcome;
    },
  });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  /** Starts an AI guide whose first plan answers with these commands. */
  const started = async (...commands: string[]) => {
    session.start("the goal");
    plans.at(-1)!.resolve(plan(...commands));
    await settle();
  };
  const state = () => session.snapshot();
  const statuses = () => state().steps.map((step) => step.status);
  return { window, plans, planCalls, runs, session, settle, started, state, statuses };
}

const step = (change: Partial<GuideStep>): GuideStep => ({ ...pendingStep("cmd", ""), ...change });

describe("history text", () => {
  const long = "a".repeat(1_499) + "😀" + "b".repeat(1_500);
  it.each([
    ["a done step with output", [step({ command: "ls", status: "done", exitCode: 0, output: "x\ny" })], "1) コマンド: ls\n結果: 成功（終了コード 0）\n出力:\nx\ny"],
    ["a failed step without output", [step({ command: "false", status: "failed", exitCode: 1, output: "  " })], "1) コマンド: false\n結果: 失敗（終了コード 1）\n出力: （なし）"],
    ["a skipped step", [step({ command: "rm x", status: "skipped" })], "1) コマンド: rm x\n（ユーザーがスキップ）"],
    ["a step without an exit code", [step({ command: "claude", status: "done" })], "1) コマンド: claude\n結果: 成功（終了コード 0）\n出力: （なし）"],
    [
      "numbered entries",
      [step({ command: "a", status: "done", exitCode: 0 }), step({ command: "b", status: "skipped" })],
      "1) コマンド: a\n結果: 成功（終了コード 0）\n出力: （なし）\n\n2) コマンド: b\n（ユーザーがスキップ）",
    ],
    ["a long output cut to its end", [step({ command: "x", status: "done", exitCode: 0, output: "c".repeat(3_000) + "END" })], `1) コマンド: x\n結果: 成功（終了コード 0）\n出力:\n${"c".repeat(1_497)}END`],
    ["an emoji across the cut", [step({ command: "x", status: "done", exitCode: 0, output: long })], `1) コマンド: x\n結果: 成功（終了コード 0）\n出力:\n${"b".repeat(1_500)}`],
  ])("%s", (_name, steps, expected) => {
    const text = historyText(steps);
    expect(text).toBe(expected);
    // A lone surrogate half cannot be encoded.
    expect(() => encodeURIComponent(text)).not.toThrow();
  });
});

describe("reading a plan", () => {
  it.each([
    ["not a record", "text", { steps: [], message: "" }],
    ["null", null, { steps: [], message: "" }],
    ["steps not a list", { steps: "ls", message: 3 }, { steps: [], message: "" }],
    [
      "steps without a command",
      { steps: [{ explanation: "e" }, 5, { command: "ls", explanation: 7 }], message: "m" },
      { steps: [{ command: "ls", explanation: "" }], message: "m" },
    ],
  ])("%s", (_name, reply, expected) => {
    expect(readPlan(reply)).toEqual(expected);
  });
});

describe("the guide", () => {
  it("plans a goal, runs each step in the pane active at Run and ends it with that pane's command end", async () => {
    const g = setUp();
    g.session.start("   ");
    expect(g.planCalls).toEqual([]);
    await g.started("true", "false");
    expect(g.planCalls).toEqual([["the goal", ""]]);
    expect(g.state()).toMatchObject({ phase: { kind: "active" }, goal: "the goal", message: "the plan", current: 0 });

    g.window.active = 2;
    await g.session.runCurrent();
    expect(g.runs).toEqual([[2, "true", false]]);
    expect(g.state()).toMatchObject({ phase: { kind: "awaitingResult" }, awaited: { index: 0, paneId: 2 } });
    // Another pane's command end is not this step's.
    g.session.handleCommandDone(1, 0, "elsewhere");
    expect(g.statuses()).toEqual(["running", "pending"]);
    g.session.handleCommandDone(2, 0, "ok");
    expect(g.state()).toMatchObject({ phase: { kind: "active" }, current: 1, awaited: null });
    expect(g.state().steps[0]).toMatchObject({ status: "done", exitCode: 0, output: "ok" });

    await g.session.runCurrent();
    g.session.handleCommandDone(2, 1, "boom");
    expect(g.statuses()).toEqual(["done", "failed"]);
    // Nothing is left to run: the last step stays current.
    expect(g.state().current).toBe(1);
  });

  it("shows the busy notice for a busy pane and keeps the step pending", async () => {
    const g = setUp();
    await g.started("ls");
    g.window.busy.add(1);
    await g.session.runCurrent();
    expect(g.runs).toEqual([]);
    expect(g.state()).toMatchObject({ busyNotice: BUSY, phase: { kind: "active" } });
    expect(g.statuses()).toEqual(["pending"]);
    g.window.busy.clear();
    await g.session.runCurrent();
    expect(g.state().busyNotice).toBe("");
    expect(g.runs).toHaveLength(1);
  });

  it.each([
    ["gone", { kind: "error", message: NO_PANE }],
    ["cancelled", { kind: "active" }],
  ] as const)("puts the step back when the pane answers %s", async (outcome, phase) => {
    const g = setUp();
    await g.started("ls");
    g.window.outcome = outcome;
    await g.session.runCurrent();
    expect(g.state()).toMatchObject({ phase, awaited: null });
    expect(g.statuses()).toEqual(["pending"]);
  });

  it("runs a critical step only once ticked, and any new command text clears the tick", async () => {
    const g = setUp();
    await g.started("find / -maxdepth 0");
    await g.session.runCurrent();
    expect(g.runs).toEqual([]);
    g.session.setStepAck(0, true);
    g.session.setStepCommand(0, "find / -maxdepth 1");
    expect(g.state().steps[0].ackCritical).toBe(false);
    await g.session.runCurrent();
    expect(g.runs).toEqual([]);
    g.session.setStepAck(0, true);
    await g.session.runCurrent();
    expect(g.runs).toEqual([[1, "find / -maxdepth 1", true]]);
  });

  it.each([
    ["a warning", "rm -rf build", false, true],
    ["a critical command without the tick", "find / -maxdepth 0", false, false],
    ["a critical command with the tick", "find / -maxdepth 0", true, true],
    ["an unfilled slot, even ticked", "cat {file}", true, false],
  ])("Run on a step with %s", async (_name, command, ack, runs) => {
    const g = setUp();
    await g.started(command);
    g.session.setStepAck(0, ack);
    await g.session.runCurrent();
    expect(g.runs).toEqual(runs ? [[1, command, ack]] : []);
    expect(g.statuses()).toEqual([runs ? "running" : "pending"]);
  });

  it("keeps control characters other than tab and line feed out of a step, from the AI or typed", async () => {
    const g = setUp();
    await g.started("echo a\x1b[2J\r\x15b\tc");
    expect(g.state().steps[0].command).toBe("echo a[2Jb\tc");
    g.session.setStepCommand(0, "echo\x03 x\ny\x9b");
    expect(g.state().steps[0].command).toBe("echo x\ny");
  });

  it("rethinks from the finished steps, keeping them above the new plan", async () => {
    const g = setUp();
    await g.started("a", "b", "c", "d");
    for (const exitCode of [0, 0]) {
      await g.session.runCurrent();
      g.session.handleCommandDone(1, exitCode, "");
    }
    g.session.skipCurrent();
    g.session.replan();
    expect(g.state().phase).toEqual({ kind: "planning" });
    expect(g.statuses()).toEqual(["done", "done", "skipped"]);
    const [goal, history] = g.planCalls[1];
    expect(goal).toBe("the goal");
    expect(history.match(/^\d\) コマンド: /gm)).toEqual(["1) コマンド: ", "2) コマンド: ", "3) コマンド: "]);
    g.plans[1].resolve(plan("e"));
    await g.settle();
    expect(g.state().steps.map((s) => s.command)).toEqual(["a", "b", "c", "e"]);
    expect(g.state().current).toBe(3);
  });

  it("shows an empty plan as already done and keeps the first place when rethinking it", async () => {
    const g = setUp();
    await g.started();
    expect(g.state()).toMatchObject({ phase: { kind: "active" }, steps: [], current: 0 });
    g.session.replan();
    g.plans[1].resolve(plan());
    await g.settle();
    expect(g.state()).toMatchObject({ phase: { kind: "active" }, steps: [], current: 0 });
  });

  it("turns a planning failure into the error phase and rethinks it from an empty history", async () => {
    const g = setUp();
    g.session.start("goal");
    g.plans[0].reject("AIの手順を解釈できませんでした");
    await g.settle();
    expect(g.state().phase).toEqual({ kind: "error", message: "AIの手順を解釈できませんでした" });
    g.session.replan();
    expect(g.planCalls[1]).toEqual(["goal", ""]);
  });

  it("drops a plan that answers after the guide was stopped or replaced", async () => {
    const g = setUp();
    g.session.start("first");
    g.session.stop();
    g.plans[0].resolve(plan("late"));
    await g.settle();
    expect(g.state().phase).toEqual({ kind: "idle" });
    g.session.start("second");
    g.session.startCurated(curatedSteps("claude-code"), "goal", "intro");
    g.plans[1].resolve(plan("late"));
    await g.settle();
    expect(g.state()).toMatchObject({ mode: "curated", phase: { kind: "active" } });
  });

  it("plays the Claude Code guide: the launch step is done at once, and it offers no rethinking", async () => {
    const g = setUp();
    expect(curatedSteps("nope")).toEqual([]);
    const steps = curatedSteps("claude-code");
    expect(steps.map((s) => [s.command, s.kind])).toEqual([
      ["curl -fsSL https://claude.ai/install.sh | bash", "action"],
      ["claude --version", "action"],
      ["claude", "launch"],
    ]);
    g.session.startCurated(steps, "goal", "intro");
    g.session.skipCurrent();
    await g.session.runCurrent();
    g.session.handleCommandDone(1, 0, "2.1.0");
    await g.session.runCurrent();
    expect(g.runs.map(([, command]) => command)).toEqual(["claude --version", "claude"]);
    expect(g.state()).toMatchObject({ phase: { kind: "active" }, awaited: null, current: 2 });
    expect(g.statuses()).toEqual(["skipped", "done", "done"]);
    g.session.replan();
    expect(g.planCalls).toEqual([]);
  });

  it("ends with Finish: idle and empty", async () => {
    const g = setUp();
    await g.started("ls");
    await g.session.runCurrent();
    const listener = vi.fn();
    g.session.subscribe(listener);
    g.session.stop();
    expect(listener).toHaveBeenCalled();
    expect(g.state()).toMatchObject({ phase: { kind: "idle" }, goal: "", steps: [], current: 0, awaited: null });
    g.session.handleCommandDone(1, 0, "");
    expect(g.state().steps).toEqual([]);
  });
});
