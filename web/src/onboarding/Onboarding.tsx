import "./onboarding.css";
import { useEffect, useRef, useState } from "react";
import { useL } from "../i18n/LangProvider";
import { LanguageSelect } from "../i18n/LanguageSelect";
import type { AppPrefs } from "../settings/settingsRecords";
import { errorText, nativeAiSetup, OLLAMA_DOWNLOAD_URL, type AiSetup } from "./aiSetup";
import { useHeldKeyboard } from "./useHeldKeyboard";

export const STEP_COUNT = 3;

type LocalAi = "checking" | "found" | "notfound";

export interface OnboardingProps {
  appPrefs: Pick<AppPrefs, "aiProvider" | "ollamaBaseUrl">;
  updateAppPrefs(patch: Partial<AppPrefs>): void;
  onFinish(): void;
  onTryAi(): void;
  onStartAgentGuide(): void;
  /** Where the keyboard goes when the wizard closes. */
  keyboardBack(): void;
  ai?: AiSetup;
}

/** The application's mark: a prompt in a rounded frame. */
function Mark() {
  return (
    <svg className="onboarding-mark" width="52" height="52" viewBox="0 0 52 52" aria-hidden="true">
      <rect x="3" y="3" width="46" height="46" rx="11" fill="none" stroke="currentColor" strokeWidth="3" />
      <path d="M15 19l8 7-8 7M27 34h11" fill="none" stroke="currentColor" strokeWidth="3.5" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

/** The first-run wizard: welcome and language, connecting an AI, and a first try. */
export function Onboarding({ appPrefs, updateAppPrefs, onFinish, onTryAi, onStartAgentGuide, keyboardBack, ai = nativeAiSetup }: OnboardingProps) {
  const { L, Lf } = useL();
  const [step, setStep] = useState(0);
  const [localAi, setLocalAi] = useState<LocalAi>("checking");
  const [claudeOpen, setClaudeOpen] = useState(false);
  const [typedKey, setTypedKey] = useState("");
  const [keyStored, setKeyStored] = useState(false);
  const [keyMessage, setKeyMessage] = useState("");
  const latest = useRef({ appPrefs, updateAppPrefs, ai });
  latest.current = { appPrefs, updateAppPrefs, ai };
  const mounted = useRef(true);
  useEffect(() => () => void (mounted.current = false), []);
  const panel = useRef<HTMLDivElement>(null);
  const releaseKeyboard = useHeldKeyboard(panel, keyboardBack);

  const checkLocalAi = () => {
    const { appPrefs, ai } = latest.current;
    setLocalAi("checking");
    ai.ollamaPing(appPrefs.ollamaBaseUrl).then(
      (answers) => {
        if (!mounted.current) return;
        setLocalAi(answers === true ? "found" : "notfound");
        const provider = latest.current.appPrefs.aiProvider;
        if (answers === true && provider !== "claude" && provider !== "proxy") latest.current.updateAppPrefs({ aiProvider: "ollama" });
      },
      () => mounted.current && setLocalAi("notfound"),
    );
  };

  // Every entry to the second step checks again.
  useEffect(() => {
    if (step !== 1) return;
    checkLocalAi();
    latest.current.ai.hasClaudeKey().then(
      (stored) => mounted.current && setKeyStored(stored === true),
      () => mounted.current && setKeyStored(false),
    );
  }, [step]);

  const saveKey = () => {
    const key = typedKey;
    latest.current.ai.setClaudeKey(key).then(
      () => {
        if (!mounted.current) return;
        setTypedKey("");
        const added = key.trim() !== "";
        setKeyStored(added);
        setKeyMessage(added ? L("APIキーを保存しました", "API key saved") : "");
        if (added) latest.current.updateAppPrefs({ aiProvider: "claude" });
      },
      (reason) => mounted.current && setKeyMessage(errorText(reason) || L("APIキーの保存に失敗しました", "Failed to save the API key")),
    );
  };

  const primary = [L("はじめる", "Get started"), L("次へ", "Next"), L("完了", "Done")][step];
  const next = () => (step < STEP_COUNT - 1 ? setStep(step + 1) : onFinish());

  return (
    <div className="onboarding-layer" data-testid="onboarding">
      <div ref={panel} className="onboarding-panel" role="dialog" aria-modal="true" tabIndex={-1} data-step={step}>
        <button type="button" className="onboarding-skip" onClick={onFinish}>
          {L("スキップ", "Skip")}
        </button>

        {step === 0 && (
          <div className="onboarding-centred">
            <Mark />
            <h1>{L("Ormavel へようこそ", "Welcome to Ormavel")}</h1>
            <p className="onboarding-tagline">
              {L("コマンドを知らなくても、日本語で頼めば動くターミナル。", "A terminal you can use without knowing any commands. Just ask in plain language.")}
            </p>
            <p>
              {L(
                "やりたいことを日本語で入力すると、AIがコマンドに翻訳して実行します。危険な操作は自動で検知して、実行前に必ず確認します。まずはAIをつなぎましょう。",
                "Type what you want to do, and the AI turns it into a command and runs it. Dangerous operations are detected automatically and always confirmed before running. Let’s connect the AI first.",
              )}
            </p>
            <label className="onboarding-language">
              {L("言語", "Language")} <LanguageSelect />
            </label>
          </div>
        )}

        {step === 1 && (
          <div>
            <h1>{L("AIをつなぐ", "Connect the AI")}</h1>
            <p>
              {L(
                "コマンドはAIが書きます。無料のローカルAIか、Claude のAPIキーのどちらかを使えます。",
                "The AI writes the commands for you. Use the free local AI, or a Claude API key.",
              )}
            </p>
            <section className="onboarding-card">
              <h2>
                {L("ローカルAI（Ollama）", "Local AI (Ollama)")}{" "}
                <span className="onboarding-badge">{L("無料・要インストール", "Free, needs install")}</span>
              </h2>
              <p>
                {L(
                  "無料・オフラインで動き、入力内容は外部に送られません。ご自分で Ollama をインストールする必要があります。",
                  "Free, offline, and nothing you type leaves your computer. You install Ollama yourself.",
                )}
              </p>
              <p className={`onboarding-status onboarding-${localAi}`} data-testid="local-ai-status">
                {localAi === "checking" && L("ローカルAIを確認しています…", "Checking for a local AI…")}
                {localAi === "found" && `✓ ${L("ローカルAIが使えます", "Local AI is ready")}`}
                {localAi === "notfound" &&
                  L(
                    "ローカルAIが見つかりません。Ollama をインストールしてから「もう一度確認」を押してください。",
                    "No local AI found. Install Ollama, then press “Check again”.",
                  )}
              </p>
              {localAi !== "found" && (
                <div className="onboarding-actions">
                  <button type="button" onClick={() => latest.current.ai.openExternal(OLLAMA_DOWNLOAD_URL)}>
                    {L("Ollama をインストール", "Install Ollama")}
                  </button>
                  <button type="button" onClick={checkLocalAi}>
                    {L("もう一度確認", "Check again")}
                  </button>
                </div>
              )}
            </section>
            <button type="button" className="onboarding-toggle" aria-expanded={claudeOpen} onClick={() => setClaudeOpen(!claudeOpen)}>
              {(claudeOpen ? "▾ " : "▸ ") + L("上級者: Claude APIキーを使う", "Advanced: use a Claude API key")}
            </button>
            {claudeOpen && (
              <section className="onboarding-card" data-testid="claude-card">
                <h2>
                  {L("Claude APIキー", "Claude API key")} {keyStored && <span className="onboarding-stored">✓</span>}
                </h2>
                <p>
                  {L(
                    "Anthropic のAPIキーを貼り付けると、インストール不要ですぐ使えます（利用に応じて課金されます）。",
                    "Paste an Anthropic API key to use it instantly, no install needed (usage is billed).",
                  )}
                </p>
                <div className="onboarding-actions">
                  <input
                    type="password"
                    autoComplete="off"
                    spellCheck={false}
                    value={typedKey}
                    placeholder={L("Anthropic のAPIキーを貼り付け（sk-ant-…）", "Paste your Anthropic API key (sk-ant-…)")}
                    aria-label={L("Claude APIキー", "Claude API key")}
                    onChange={(event) => setTypedKey(event.target.value)}
                  />
                  <button type="button" onClick={saveKey}>
                    {L("保存", "Save")}
                  </button>
                </div>
                {keyMessage && <p className="onboarding-key-message">{keyMessage}</p>}
              </section>
            )}
          </div>
        )}

        {step === 2 && (
          <div className="onboarding-centred">
            <Mark />
            <h1>{L("使ってみましょう", "Give it a try")}</h1>
            <p>{L("画面下のAIバーに、やりたいことを日本語で打ってみてください。", "Type what you want to do, in plain language, into the AI bar at the bottom.")}</p>
            <p className="onboarding-example">{L("例: デスクトップにあるファイルを見せて", "e.g. show me the files on my desktop")}</p>
            <div className="onboarding-actions onboarding-actions-centred">
              <button
                type="button"
                onClick={() => {
                  releaseKeyboard();
                  onTryAi();
                }}
              >
                {L("AIバーを試す", "Try the AI bar")}
              </button>
              <button
                type="button"
                onClick={() => {
                  releaseKeyboard();
                  onStartAgentGuide();
                }}
              >
                {L("Claude Code をはじめる", "Get started with Claude Code")}
              </button>
            </div>
          </div>
        )}

        <footer className="onboarding-footer">
          <span className="onboarding-progress">
            {Lf("%d / %d", "%d / %d", step + 1, STEP_COUNT)}
            {Array.from({ length: STEP_COUNT }, (_, i) => (
              <span key={i} className={`onboarding-dot${i === step ? " onboarding-dot-current" : ""}`} />
            ))}
          </span>
          <span className="onboarding-buttons">
            {step > 0 && (
              <button type="button" onClick={() => setStep(step - 1)}>
                {L("戻る", "Back")}
              </button>
            )}
            <button type="button" className="onboarding-primary" onClick={next}>
              {primary}
            </button>
          </span>
        </footer>
      </div>
    </div>
  );
}
