// The AI tab: which AI writes the commands, its model and address, the Claude API key, the speech
// model for dictation, and the welcome guide again. The key goes to the core only; the page keeps
// it nowhere, not even in React state: the field is read once when Save is pressed, then emptied.
import { useEffect, useRef, useState } from "react";
import { useL } from "../i18n/LangProvider";
import { errorText, nativeAiSetup, type AiSetup } from "../onboarding/aiSetup";
import type { AppPrefs } from "./settingsRecords";
import { Choice, SettingsGroup, SettingsRow } from "./SettingsGroup";

export const OLLAMA_MODELS = ["qwen2.5-coder:7b", "qwen3-coder:30b", "qwen2.5-coder:14b", "qwen2.5:14b", "gemma3:12b", "llama3.1:8b"] as const;
export const CLAUDE_MODELS = ["claude-opus-4-8", "claude-sonnet-4-6", "claude-haiku-4-5-20251001"] as const;

/** The Ollama models offered; a stored one outside the list comes first so it stays selected. */
export function ollamaModelChoices(current: string): string[] {
  return (OLLAMA_MODELS as readonly string[]).includes(current) ? [...OLLAMA_MODELS] : [current, ...OLLAMA_MODELS];
}

const asOptions = (models: readonly string[]) => models.map((model) => [model, model] as const);

type KeyStore = Pick<AiSetup, "hasClaudeKey" | "setClaudeKey">;

export interface AiTabProps {
  prefs: AppPrefs;
  update(change: Partial<AppPrefs>): void;
  onShowWelcome(): void;
  keys?: KeyStore;
}

function ClaudeKeyRow({ keys }: { keys: KeyStore }) {
  const { L } = useL();
  const field = useRef<HTMLInputElement>(null);
  const [saved, setSaved] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    keys.hasClaudeKey().then(
      (stored) => mounted.current && setSaved(stored === true),
      () => mounted.current && setSaved(false),
    );
    return () => void (mounted.current = false);
  }, [keys]);

  const save = () => {
    const input = field.current;
    if (!input) return;
    const typed = input.value;
    keys.setClaudeKey(typed).then(
      () => {
        if (!mounted.current) return;
        input.value = "";
        const added = typed.trim() !== "";
        setSaved(added);
        setNote(added ? L("保存しました", "Saved") : L("キーを消去しました", "Key cleared"));
      },
      (reason) => mounted.current && setNote(errorText(reason) || L("保存に失敗しました", "Failed to save")),
    );
  };

  const label = L("APIキー", "API key");
  return (
    <>
      <SettingsRow label={label + (saved ? L("（登録済み）", " (saved)") : "")}>
        <input
          ref={field}
          type="password"
          className="settings-ai-key"
          aria-label={label}
          autoComplete="off"
          spellCheck={false}
          placeholder={saved ? L("••••••（変更する場合のみ入力）", "•••••• (enter only to change)") : "sk-ant-api03-…"}
        />
        <button type="button" onClick={save}>
          {L("保存", "Save")}
        </button>
      </SettingsRow>
      {note !== null && (
        <p className="settings-ai-note" role="status">
          {note}
        </p>
      )}
    </>
  );
}

export function AiTab({ prefs, update, onShowWelcome, keys = nativeAiSetup }: AiTabProps) {
  const { L } = useL();
  const providers = [
    ["proxy", L("設定不要AI", "zero-setup AI")],
    ["ollama", L("ローカル Ollama", "Local Ollama")],
    ["claude", L("Claude API", "Claude API")],
  ] as const;
  const voiceModels = [
    ["fast", L("速さ優先（約57MB）", "Fastest (about 57 MB)")],
    ["standard", L("標準（約190MB・おすすめ）", "Standard (about 190 MB, recommended)")],
    ["accurate", L("いちばん正確（約570MB）", "Most accurate (about 570 MB)")],
  ] as const;
  return (
    <>
      <p className="settings-intro">{L("自然言語からコマンドを生成するバックエンドの設定です。", "Backend for generating commands from natural language.")}</p>
      <SettingsGroup>
        <SettingsRow label={L("バックエンド", "Backend")}>
          <Choice label={L("バックエンド", "Backend")} value={prefs.aiProvider} options={providers} onChange={(aiProvider) => update({ aiProvider })} />
        </SettingsRow>
        {prefs.aiProvider === "ollama" && (
          <>
            <SettingsRow label={L("Ollamaモデル", "Ollama model")}>
              <Choice
                label={L("Ollamaモデル", "Ollama model")}
                value={prefs.ollamaModel}
                options={asOptions(ollamaModelChoices(prefs.ollamaModel))}
                onChange={(ollamaModel) => update({ ollamaModel })}
              />
            </SettingsRow>
            <SettingsRow label={L("Ollama URL", "Ollama URL")}>
              <input
                type="text"
                className="settings-ai-url"
                aria-label={L("Ollama URL", "Ollama URL")}
                spellCheck={false}
                value={prefs.ollamaBaseUrl}
                onChange={(e) => update({ ollamaBaseUrl: e.target.value })}
              />
            </SettingsRow>
          </>
        )}
        {prefs.aiProvider === "claude" && (
          <>
            <SettingsRow label={L("Claudeモデル", "Claude model")}>
              <Choice
                label={L("Claudeモデル", "Claude model")}
                value={prefs.claudeModel}
                options={asOptions(CLAUDE_MODELS)}
                onChange={(claudeModel) => update({ claudeModel })}
              />
            </SettingsRow>
            <ClaudeKeyRow keys={keys} />
          </>
        )}
      </SettingsGroup>
      <SettingsGroup
        title={L("音声入力", "Voice input")}
        footer={L(
          "マイクで話した言葉を文字にするときの正確さです。大きいものほど聞き取りが正確で、初回に一度だけダウンロードします（そのあとは通信不要）。話した音は端末の外へ出ません。",
          "How accurately your speech is turned into text. The larger the model, the better it hears you; it is downloaded once on first use and needs no connection afterwards. Your audio never leaves this computer.",
        )}
      >
        <SettingsRow label={L("聞き取りの正確さ", "Recognition accuracy")}>
          <Choice label={L("聞き取りの正確さ", "Recognition accuracy")} value={prefs.voiceModel} options={voiceModels} onChange={(voiceModel) => update({ voiceModel })} />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup>
        <SettingsRow label={L("はじめの案内をもう一度見る", "Show the welcome guide again")}>
          <button type="button" onClick={onShowWelcome}>
            {L("表示", "Show")}
          </button>
        </SettingsRow>
      </SettingsGroup>
    </>
  );
}
