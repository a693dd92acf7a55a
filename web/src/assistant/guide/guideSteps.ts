// A guide's steps: reading a plan from the AI, finding the next step, and the report of what ran.
import { cleanCommand, lastChars } from "../commandText";

export type StepKind = "action" | "launch";
export type StepStatus = "pending" | "running" | "done" | "failed" | "skipped";

export interface GuideStep {
  /** Editable while it is the current pending step. */
  command: string;
  explanation: string;
  /** "launch" starts a program that does not end by itself. */
  kind: StepKind;
  status: StepStatus;
  /** The user ticked the acknowledgement of a critical command; cleared when the command changes. */
  ackCritical: boolean;
  exitCode?: number;
  output?: string;
}

export interface GuidePlan {
  steps: { command: string; explanation: string }[];
  message: string;
}

/** The part of a command's output kept in the report. */
const HISTORY_OUTPUT_CHARS = 1_500;

const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);
const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The plan in a reply from the core; a step without a command text is left out. */
export function readPlan(reply: unknown): GuidePlan {
  if (!isRecord(reply)) return { steps: [], message: "" };
  const steps = Array.isArray(reply.steps) ? reply.steps : [];
  return {
    steps: steps.flatMap((step) =>
      isRecord(step) && typeof step.command === "string"
        ? [{ command: step.command, explanation: textOr(step.explanation, "") }]
        : [],
    ),
    message: textOr(reply.message, ""),
  };
}

/** A pending step; its command loses the control characters it came with. */
export function pendingStep(command: string, explanation: string, kind: StepKind = "action"): GuideStep {
  return { command: cleanCommand(command), explanation, kind, status: "pending", ackCritical: false };
}

export const stepsFromPlan = (plan: GuidePlan): GuideStep[] =>
  plan.steps.map((step) => pendingStep(step.command, step.explanation));

export const firstPending = (steps: readonly GuideStep[]) => steps.findIndex((step) => step.status === "pending");

export const allStepsFinished = (steps: readonly GuideStep[]) =>
  steps.length > 0 && steps.every((step) => step.status !== "pending" && step.status !== "running");

export const isFinished = (step: GuideStep) => step.status === "done" || step.status === "failed" || step.status === "skipped";

function historyEntry(step: GuideStep, n: number): string {
  const head = `${n}) コマンド: ${step.command}\n`;
  if (step.status === "skipped") return `${head}（ユーザーがスキップ）`;
  const exitCode = step.exitCode ?? 0;
  const result = `結果: ${exitCode === 0 ? "成功" : "失敗"}（終了コード ${exitCode}）`;
  const output = (step.output ?? "").trim();
  const shown = output ? `\n出力:\n${lastChars(step.output ?? "", HISTORY_OUTPUT_CHARS)}` : "\n出力: （なし）";
  return head + result + shown;
}

/** The report of finished steps that the AI plans the rest from. */
export function historyText(finished: readonly GuideStep[]): string {
  return finished.map((step, i) => historyEntry(step, i + 1)).join("\n\n");
}
