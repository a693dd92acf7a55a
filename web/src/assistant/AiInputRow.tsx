import type { ReactNode, RefObject } from "react";
import { useL } from "../i18n/LangProvider";
import type { AiRequest } from "./useAiRequest";
import { useGrowingInput } from "./useGrowingInput";

export interface AiInputRowProps {
  ai: AiRequest;
  inputRef: RefObject<HTMLTextAreaElement | null>;
  status: string;
  onFocusChange?(focused: boolean): void;
  /** Buttons of this place, between the status and Ask. */
  children?: ReactNode;
}

/** The request input with Ask and Generate, as the bar and the palette both show it. */
export function AiInputRow({ ai, inputRef, status, onFocusChange, children }: AiInputRowProps) {
  const { L } = useL();
  const { request, busy } = ai;
  const empty = request.trim() === "";
  useGrowingInput(inputRef, request);

  return (
    <div className="ai-input-row">
      <span className="ai-mark">✦</span>
      <textarea
        ref={inputRef}
        className="ai-input"
        data-testid="ai-input"
        rows={1}
        value={request}
        placeholder={L("やりたいことを日本語で（例: gitで今の変更を全部コミット）", "Describe what you want (e.g. commit all current changes with git)")}
        onChange={(e) => ai.setRequest(e.target.value)}
        onFocus={() => onFocusChange?.(true)}
        onBlur={() => onFocusChange?.(false)}
      />
      <span className="ai-status" title={status || undefined}>
        {status}
      </span>
      {children}
      <button
        type="button"
        className="ai-button"
        disabled={busy || empty}
        title={L("答えを聞く（コマンドは実行しません）", "Get an answer (does not run a command)")}
        onClick={() => void ai.ask()}
      >
        {L("質問", "Ask")}
      </button>
      <button
        type="button"
        className="ai-button ai-generate"
        disabled={busy || empty}
        title={L("コマンドを作る (Enter)", "Make a command (Enter)")}
        onClick={() => void ai.submit()}
      >
        {L("生成", "Generate")}
      </button>
    </div>
  );
}
