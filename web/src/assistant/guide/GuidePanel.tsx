// The guide shown over the workspace: the goal, the steps with their state, and the buttons that
// run, skip or rethink them. Loaded on demand, the first time a guide starts.
import "../../styles/floatingPanel.css";
import "./guidePanel.css";
import { classifyDanger, dangerWarning } from "../../ai/danger";
import { canExecute, hasPlaceholder } from "../commandText";
import { useL } from "../../i18n/LangProvider";
import type { StepStatus } from "./guideSteps";
import { allStepsFinished, type GuideStep } from "./guideSteps";
import type { Guide } from "./useGuide";

const STATUS_MARKS: Readonly<Record<StepStatus, string>> = {
  pending: "○",
  running: "…",
  done: "✓",
  failed: "✗",
  skipped: "⤼",
};

const STATUS_WORDS: Readonly<Record<StepStatus, readonly [string, string]>> = {
  pending: ["未実行", "Not run"],
  running: ["実行中…", "Running…"],
  done: ["完了", "Done"],
  failed: ["失敗", "Failed"],
  skipped: ["スキップ", "Skipped"],
};

const MAX_EDIT_ROWS = 6;

/** The current step while the user may still change and run it. */
function EditableStep({ guide, index, step }: { guide: Guide; index: number; step: GuideStep }) {
  const { L } = useL();
  const danger = classifyDanger(step.command);
  const critical = danger.level === "critical";
  const blocked = !canExecute(step.command, step.ackCritical);
  const runHint = !blocked
    ? L("この手順のコマンドを実行します", "Run this step’s command")
    : hasPlaceholder(step.command)
      ? L("{ } の部分を置きかえると実行できます", "Replace the { } part to enable Run")
      : L("下のチェックを入れると実行できます", "Check the box below to run this");
  return (
    <>
      <textarea
        className="guide-step-command guide-step-edit"
        aria-label={L("この手順のコマンド", "This step’s command")}
        spellCheck={false}
        rows={Math.min(MAX_EDIT_ROWS, step.command.split("\n").length)}
        value={step.command}
        onChange={(e) => guide.setStepCommand(index, e.target.value)}
      />
      {danger.danger && (
        <p className="guide-danger" role="alert">
          {dangerWarning(danger, " ")}
        </p>
      )}
      {critical && (
        <label className="guide-ack">
          <input type="checkbox" checked={step.ackCritical} onChange={(e) => guide.setStepAck(index, e.target.checked)} />
          {L("この操作は取り消せません。内容を確認のうえ実行します。", "This action cannot be undone. Run it only after checking the details.")}
        </label>
      )}
      <div className="guide-step-actions">
        <button
          type="button"
          className="guide-run"
          disabled={blocked}
          title={runHint}
          onClick={() => void guide.runCurrent()}
        >
          {L("この手順を実行", "Run this step")}
        </button>
        <button type="button" onClick={guide.skipCurrent}>
          {L("スキップ", "Skip")}
        </button>
      </div>
    </>
  );
}

function StepItem({ guide, index, step }: { guide: Guide; index: number; step: GuideStep }) {
  const { L, Lf } = useL();
  const isCurrent = index === guide.current && !guide.planning;
  const editable = isCurrent && step.status === "pending" && guide.awaited === null;
  const classes = ["guide-step", `guide-step-${step.status}`, isCurrent ? "guide-step-current" : ""].filter(Boolean);
  return (
    <li className={classes.join(" ")} data-status={step.status}>
      <div className="guide-step-head">
        <span className="guide-step-mark" aria-hidden="true">
          {STATUS_MARKS[step.status]}
        </span>
        <span className="guide-step-number">{Lf("手順 %d", "Step %d", index + 1)}</span>
        <span className="guide-step-status">{L(...STATUS_WORDS[step.status])}</span>
      </div>
      {step.explanation && <p className="guide-step-explanation">{step.explanation}</p>}
      {editable ? (
        <EditableStep guide={guide} index={index} step={step} />
      ) : (
        <>
          <pre className="guide-step-command">{step.command}</pre>
          {step.status === "failed" && guide.mode === "ai" && (
            <button type="button" className="guide-fix" onClick={guide.replan}>
              {L("AIに直してもらう", "Let AI fix it")}
            </button>
          )}
        </>
      )}
    </li>
  );
}

export default function GuidePanel({ guide }: { guide: Guide }) {
  const { L } = useL();
  const { phase, steps, mode } = guide;
  const finished = phase.kind === "active" && allStepsFinished(steps);
  const anyFailed = steps.some((step) => step.status === "failed");
  const rethink = (
    <button type="button" className="guide-rethink" onClick={guide.replan}>
      {L("手順を見直す", "Rethink the steps")}
    </button>
  );
  return (
    <section className="floating-panel guide-panel" role="dialog" aria-label={L("ガイド", "Guide")} data-testid="guide-panel">
      <header className="guide-head">
        <div>
          <h2 className="guide-title">{L("ガイド", "Guide")}</h2>
          <p className="guide-subtitle">{L("やりたいことを、手順に分けて1つずつ進めます。", "We break your goal into steps and go through them one at a time.")}</p>
        </div>
        <button type="button" className="guide-finish-head" onClick={guide.stop}>
          {L("終了", "Finish")}
        </button>
      </header>
      {guide.goal && <div className="guide-goal">{guide.goal}</div>}
      <p className="guide-reassure">
        {L(
          "いつでも「終了」で止められます。実行はあなたが押したときだけです。",
          "You can stop anytime with “Finish”. Nothing runs unless you press the button.",
        )}
      </p>
      {guide.busyNotice && <p className="guide-busy" role="status">{guide.busyNotice}</p>}
      {phase.kind === "planning" && <p className="guide-planning">{L("手順を考えています…", "Working out the steps…")}</p>}
      {phase.kind === "error" && (
        <div className="guide-error" role="alert">
          <p>{phase.message}</p>
          {mode === "ai" && rethink}
        </div>
      )}
      {steps.length > 0 && (
        <ol className="guide-steps">
          {steps.map((step, index) => (
            <StepItem key={index} guide={guide} index={index} step={step} />
          ))}
        </ol>
      )}
      {guide.message && !guide.planning && <p className="guide-message">{guide.message}</p>}
      {phase.kind === "active" && steps.length === 0 && (
        <p className="guide-empty">{L("この内容はすでに完了しているようです。", "This looks like it is already done.")}</p>
      )}
      {finished && (
        <footer className="guide-foot">
          <p>
            {anyFailed
              ? L("失敗した手順があります。「AIに直してもらう」で立て直せます。", "Some steps failed. Use “Let AI fix it” to recover.")
              : L("すべての手順が完了しました。", "All steps are complete.")}
          </p>
          {mode === "ai" && rethink}
          <button type="button" className="guide-finish" onClick={guide.stop}>
            {L("終了", "Finish")}
          </button>
        </footer>
      )}
    </section>
  );
}
