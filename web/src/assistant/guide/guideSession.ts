// The guide's state and operations, apart from React: a goal is planned by the AI (or taken from a
// curated list), each step runs in the pane that was active when the user pressed Run, and the step
// ends with that pane's next command end.
import { L } from "../../i18n/language";
import { failureText } from "../aiCommands";
import { canExecute, cleanCommand } from "../commandText";
import { paneGoneMessage, type SendOutcome } from "../sendToPane";
import { firstPending, historyText, isFinished, readPlan, stepsFromPlan, type GuideStep } from "./guideSteps";

export type GuidePhase =
  | { kind: "idle" }
  | { kind: "planning" }
  | { kind: "active" }
  | { kind: "awaitingResult" }
  | { kind: "error"; message: string };

export type GuideMode = "ai" | "curated";

export interface GuideState {
  phase: GuidePhase;
  mode: GuideMode;
  goal: string;
  steps: readonly GuideStep[];
  /** Index of the current step. */
  current: number;
  /** The plan's one-line summary, or a curated guide's introduction. */
  message: string;
  busyNotice: string;
  /** The step waiting for its command's end, and the pane it was sent to. */
  awaited: { index: number; paneId: number } | null;
}

/** What the guide needs from the window around it. */
export interface GuidePorts {
  /** `ai_plan` with the current AI preferences. */
  plan(goal: string, history: string): Promise<unknown>;
  activePane(): number | null;
  paneBusy(paneId: number): boolean;
  /** Runs the command in that pane. */
  run(paneId: number, command: string, ackCritical: boolean): Promise<SendOutcome>;
}

export const IDLE_GUIDE: GuideState = {
  phase: { kind: "idle" },
  mode: "ai",
  goal: "",
  steps: [],
  current: 0,
  message: "",
  busyNotice: "",
  awaited: null,
};

/** The first pending step, else `fallback`. */
function nextCurrent(steps: readonly GuideStep[], fallback: number): number {
  const next = firstPending(steps);
  return next === -1 ? fallback : next;
}

export class GuideSession {
  private state: GuideState = IDLE_GUIDE;
  private readonly listeners = new Set<() => void>();
  // Raised by every start, rethink and stop, so a plan that answers late never replaces a newer guide.
  private generation = 0;

  constructor(private readonly ports: GuidePorts) {}

  readonly snapshot = (): GuideState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(change: Partial<GuideState>): void {
    this.state = { ...this.state, ...change };
    this.listeners.forEach((listener) => listener());
  }

  private withStep(index: number, change: Partial<GuideStep>): GuideStep[] {
    return this.state.steps.map((step, i) => (i === index ? { ...step, ...change } : step));
  }

  private async planFrom(goal: string, kept: readonly GuideStep[]): Promise<void> {
    const generation = ++this.generation;
    try {
      const plan = readPlan(await this.ports.plan(goal, historyText(kept)));
      if (generation !== this.generation) return;
      const steps = [...kept, ...stepsFromPlan(plan)];
      // With nothing left to run the last step stays current; an empty list keeps the first place.
      this.set({ steps, message: plan.message, current: Math.max(0, nextCurrent(steps, steps.length - 1)), phase: { kind: "active" } });
    } catch (reason) {
      if (generation !== this.generation) return;
      this.set({ phase: { kind: "error", message: failureText(reason) } });
    }
  }

  readonly start = (goal: string): void => {
    const trimmed = goal.trim();
    if (!trimmed) return;
    this.set({ ...IDLE_GUIDE, mode: "ai", goal: trimmed, phase: { kind: "planning" } });
    void this.planFrom(trimmed, []);
  };

  readonly startCurated = (steps: readonly GuideStep[], goal: string, message: string): void => {
    this.generation++;
    const pending = steps.map((step) => ({ ...step, status: "pending" as const }));
    this.set({ ...IDLE_GUIDE, mode: "curated", goal, message, steps: pending, current: nextCurrent(pending, 0), phase: { kind: "active" } });
  };

  readonly runCurrent = async (): Promise<void> => {
    const { phase, steps, current } = this.state;
    const step = steps[current];
    if (phase.kind !== "active" || step?.status !== "pending" || !step.command.trim()) return;
    const paneId = this.ports.activePane();
    if (paneId !== null && this.ports.paneBusy(paneId)) {
      this.set({
        busyNotice: L(
          "前のコマンドがまだ実行中です。終わってから、もう一度この手順を実行してください。",
          "The previous command is still running. Please wait for it to finish, then run this step again.",
        ),
      });
      return;
    }
    // A critical command waits for its tick; one with an unfilled {slot} for the user to fill it.
    if (!canExecute(step.command, step.ackCritical)) return;
    if (paneId === null) {
      this.set({ busyNotice: "", phase: { kind: "error", message: paneGoneMessage() } });
      return;
    }
    if (step.kind === "launch") {
      this.set({ busyNotice: "" });
      const outcome = await this.ports.run(paneId, step.command, step.ackCritical);
      if (this.state.steps[current] !== step) return;
      if (outcome === "gone") this.set({ phase: { kind: "error", message: paneGoneMessage() } });
      if (outcome !== "sent") return;
      const after = this.withStep(current, { status: "done", exitCode: 0 });
      this.set({ steps: after, current: nextCurrent(after, current) });
      return;
    }
    this.set({
      busyNotice: "",
      steps: this.withStep(current, { status: "running" }),
      awaited: { index: current, paneId },
      phase: { kind: "awaitingResult" },
    });
    const running = this.state.steps[current];
    const outcome = await this.ports.run(paneId, step.command, step.ackCritical);
    if (outcome === "sent" || this.state.steps[current] !== running) return;
    this.set({
      awaited: null,
      steps: this.withStep(current, { status: "pending" }),
      phase: outcome === "gone" ? { kind: "error", message: paneGoneMessage() } : { kind: "active" },
    });
  };

  readonly handleCommandDone = (paneId: number, exitCode: number, output: string): void => {
    const { awaited } = this.state;
    if (!awaited || awaited.paneId !== paneId) return;
    const steps = this.withStep(awaited.index, { status: exitCode === 0 ? "done" : "failed", exitCode, output });
    this.set({ awaited: null, steps, current: nextCurrent(steps, awaited.index), phase: { kind: "active" } });
  };

  readonly skipCurrent = (): void => {
    const { phase, current } = this.state;
    if (phase.kind !== "active" || !this.state.steps[current]) return;
    const steps = this.withStep(current, { status: "skipped" });
    this.set({ steps, current: nextCurrent(steps, current) });
  };

  readonly replan = (): void => {
    const { phase, mode, goal } = this.state;
    if (mode !== "ai" || (phase.kind !== "active" && phase.kind !== "error")) return;
    const kept = this.state.steps.filter(isFinished);
    this.set({ steps: kept, awaited: null, phase: { kind: "planning" } });
    void this.planFrom(goal, kept);
  };

  readonly stop = (): void => {
    this.generation++;
    this.set(IDLE_GUIDE);
  };

  /** A new command text; the tick given to the old one no longer holds. */
  readonly setStepCommand = (index: number, text: string): void => {
    if (!this.state.steps[index]) return;
    this.set({ steps: this.withStep(index, { command: cleanCommand(text), ackCritical: false }) });
  };

  readonly setStepAck = (index: number, ack: boolean): void => {
    if (!this.state.steps[index]) return;
    this.set({ steps: this.withStep(index, { ackCritical: ack }) });
  };
}
