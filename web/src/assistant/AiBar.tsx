import { useEffect, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { RecipePicker } from "../ai/RecipePicker";
import { useL } from "../i18n/LangProvider";
import { useVoiceInput } from "../voice/useVoiceInput";
import { appendDictated, dictationStatus, VoiceButton } from "../voice/VoiceButton";
import { AiErrorCard } from "./AiErrorCard";
import { AiInputRow } from "./AiInputRow";
import { ASSISTANT_OWN_KEYS, assistantKeyAction } from "./assistantKeys";
import { CommandCard } from "./CommandCard";
import { SuggestionList } from "./SuggestionList";
import { filterSuggestions, suggestionGroups } from "./suggestions";
import type { AiBarHandle, PaneFailure } from "./useAiInput";
import { useAiRequest, type AiRequestDeps } from "./useAiRequest";

export interface AiTargetView {
  provider: string;
  baseUrl: string;
}

export interface AiBarProps {
  deps: AiRequestDeps;
  target: AiTargetView;
  failure: PaneFailure | null;
  dismissFailure(): void;
  startGuide(goal: string): void;
  startCuratedGuide(): void;
  barRef: RefObject<AiBarHandle | null>;
  /** Gives the keyboard back to the active terminal. */
  keyboardBack(): void;
}

/** The assistant docked under the terminals: its input row, and above it the cards and lists it opens. */
export function AiBar({ deps, target, failure, dismissFailure, startGuide, startCuratedGuide, barRef, keyboardBack }: AiBarProps) {
  const { L } = useL();
  const ai = useAiRequest(deps);
  const voice = useVoiceInput();
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const [inputFocused, setInputFocused] = useState(false);
  const [recipesOpen, setRecipesOpen] = useState(false);
  const { phase, request, busy } = ai;
  const typed = request.trim();

  useEffect(() => {
    barRef.current = {
      focus: () => {
        inputRef.current?.focus();
        inputRef.current?.select();
      },
    };
    return () => {
      barRef.current = null;
    };
  }, [barRef]);

  const send = async (run: boolean) => {
    if (await ai.send(run)) ai.reset();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const action = assistantKeyAction(event.nativeEvent, phase.kind, event.target === inputRef.current);
    if (action === null) return;
    event.preventDefault();
    if (action === "submit") void ai.submit();
    else if (action === "run" || action === "insert") void send(action === "run");
    else if (action === "reset") ai.reset();
    else {
      if (action === "dismiss") ai.reset();
      inputRef.current?.blur();
      keyboardBack();
    }
  };

  const examples = filterSuggestions(suggestionGroups, request);
  const status = busy ? (ai.explaining ? L("原因を調べています…", "Looking into the cause…") : L("考え中…", "Thinking…")) : (dictationStatus(voice.phase) ?? "");

  return (
    <div className="ai-bar" data-testid="ai-bar" data-own-keys={ASSISTANT_OWN_KEYS} onKeyDown={onKeyDown}>
      <div className="ai-popovers">
        {failure && phase.kind === "idle" && (
          <div className="ai-failure-chip" data-testid="ai-failure-chip">
            <span>{"⚠ " + L("直前のコマンドが失敗しました", "The last command failed")}</span>
            <button
              type="button"
              className="ai-explain"
              onClick={() => {
                dismissFailure();
                void ai.explainError(failure.text, failure.paneId);
              }}
            >
              {"✦ " + L("原因と直し方", "Why & how to fix")}
            </button>
            <button type="button" className="ai-close" aria-label={L("閉じる", "Close")} title={L("閉じる", "Close")} onClick={dismissFailure}>
              ×
            </button>
          </div>
        )}
        {inputFocused && !recipesOpen && phase.kind === "idle" && examples.length > 0 && (
          <div className="ai-popover">
            <SuggestionList
              groups={examples}
              heading={L("こんなことができます（打つと絞り込めます／押すと実行）", "You can try these (type to filter / click to run)")}
              onPick={(text) => void ai.submit(text)}
              keepFocus
            />
          </div>
        )}
        {recipesOpen && (
          <div className="ai-popover">
            <RecipePicker
              onPick={(recipe, values) => {
                setRecipesOpen(false);
                void ai.previewIntent(recipe, values);
              }}
              onStartGuide={() => {
                setRecipesOpen(false);
                startCuratedGuide();
              }}
            />
          </div>
        )}
        {phase.kind === "error" && (
          <div className="ai-popover">
            <AiErrorCard message={phase.message} {...target} commands={deps.commands} onRetry={ai.retry} onClose={ai.reset} />
          </div>
        )}
        {phase.kind === "preview" && (
          <div className="ai-popover">
            <CommandCard
              ai={ai}
              explanation={phase.explanation}
              explanationBefore
              header={
                <div className="ai-card-head">
                  <span>{ai.command === "" ? "" : L("生成されたコマンド（編集できます）", "Generated command (editable)")}</span>
                  <button type="button" className="ai-close" aria-label={L("閉じる", "Close")} title={L("閉じる", "Close")} onClick={ai.reset}>
                    ×
                  </button>
                </div>
              }
              onRun={() => void send(true)}
              onInsert={() => void send(false)}
            />
          </div>
        )}
      </div>
      <AiInputRow ai={ai} inputRef={inputRef} status={status} onFocusChange={setInputFocused}>
        <button
          type="button"
          className="ai-button"
          aria-expanded={recipesOpen}
          title={L("よくある作業を一覧から選んで実行します", "Pick a common task from the list and run it")}
          onClick={() => setRecipesOpen((open) => !open)}
        >
          {L("できること", "Things you can do")}
        </button>
        <VoiceButton
          voice={voice}
          className="ai-button"
          onText={(words) => ai.setRequest(appendDictated(inputRef.current?.value ?? request, words))}
        />
        <button
          type="button"
          className="ai-button"
          disabled={busy || typed === ""}
          title={L("やりたいことを手順に分けて、1つずつ案内します", "Break your goal into steps and walk through them one by one")}
          onClick={() => {
            startGuide(typed);
            ai.reset();
          }}
        >
          {L("ガイド", "Guide")}
        </button>
      </AiInputRow>
    </div>
  );
}
