import type { ReactNode } from "react";
import { dangerWarning } from "../ai/danger";
import { useL } from "../i18n/LangProvider";
import { insertKeyHint, runKeyHint } from "./assistantKeys";
import type { AiRequest } from "./useAiRequest";

const MAX_ROWS = 8;

export interface CommandCardProps {
  ai: AiRequest;
  explanation: string;
  explanationBefore: boolean;
  header: ReactNode;
  onRun(): void;
  onInsert(): void;
  extra?: ReactNode;
}

/** The proposed command, editable, with its danger line, the critical tick and Run / Send to terminal. */
export function CommandCard({ ai, explanation, explanationBefore, header, onRun, onInsert, extra }: CommandCardProps) {
  const { L, Lf } = useL();
  const { command, danger } = ai;
  const critical = danger.level === "critical";
  const text = explanation ? <div className="ai-explanation">{explanation}</div> : null;
  const runHint = ai.canExecute
    ? Lf("実行 (%@)", "Run (%@)", runKeyHint())
    : ai.hasPlaceholder
      ? L("{ } の部分を置きかえると実行できます", "Replace the { } part to enable Run")
      : L("上のチェックを入れると実行できます", "Check the box above to enable Run");
  const insertHint = ai.canInsert
    ? Lf("改行なしで入力。自分でEnter (%@)", "Insert without a newline; press Enter yourself (%@)", insertKeyHint())
    : L("上のチェックを入れると入力できます", "Check the box above to enable sending");
  return (
    <div className="ai-card" data-testid="ai-card">
      {header}
      {explanationBefore && text}
      {command !== "" && (
        <>
          <textarea
            className="ai-command"
            aria-label={L("生成されたコマンド（編集できます）", "Generated command (editable)")}
            value={command}
            rows={Math.min(MAX_ROWS, command.split("\n").length)}
            spellCheck={false}
            onChange={(e) => ai.setCommand(e.target.value)}
          />
          {danger.danger && (
            <div className="ai-danger" role="alert">
              {dangerWarning(danger, "：")}
            </div>
          )}
          {critical && (
            <label className="ai-ack">
              <input type="checkbox" checked={ai.ackCritical} onChange={(e) => ai.setAckCritical(e.target.checked)} />
              {L("この操作は取り消せません。内容を確認のうえ実行します。", "This action cannot be undone. I have reviewed it and will run it.")}
            </label>
          )}
        </>
      )}
      {!explanationBefore && text}
      {(command !== "" || extra) && (
        <div className="ai-card-actions">
          {command !== "" && (
            <>
            <button
              type="button"
              className={danger.danger ? "ai-run ai-run-danger" : "ai-run"}
              disabled={!ai.canExecute}
              title={runHint}
              onClick={onRun}
            >
              {L("実行", "Run")} <kbd>{runKeyHint()}</kbd>
            </button>
            <button
              type="button"
              className="ai-insert"
              disabled={!ai.canInsert}
              title={insertHint}
              onClick={onInsert}
            >
              {L("ターミナルに入力", "Send to terminal")} <kbd>{insertKeyHint()}</kbd>
            </button>
            </>
          )}
          {extra}
        </div>
      )}
    </div>
  );
}
