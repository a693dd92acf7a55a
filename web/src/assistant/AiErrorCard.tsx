import { useEffect, useRef, useState } from "react";
import { useL } from "../i18n/LangProvider";
import type { AiCommands } from "./aiCommands";
import { startLocalAi } from "./localStart";

export interface AiErrorCardProps {
  message: string;
  /** The provider in use: only a local Ollama can be started from here. */
  provider: string;
  baseUrl: string;
  commands: Pick<AiCommands, "ollamaInstalled" | "ollamaStart" | "ollamaPing">;
  onRetry(): void;
  onClose(): void;
}

/** A failed request's message; with an installed Ollama, a button that starts it and tries again. */
export function AiErrorCard({ message, provider, baseUrl, commands, onRetry, onClose }: AiErrorCardProps) {
  const { L } = useL();
  const [installed, setInstalled] = useState(false);
  const [starting, setStarting] = useState(false);
  const [ownMessage, setOwnMessage] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    if (provider === "ollama") void commands.ollamaInstalled().then((yes) => mounted.current && setInstalled(yes), () => {});
    return () => {
      mounted.current = false;
    };
  }, [provider, commands]);

  const start = async () => {
    setStarting(true);
    const result = await startLocalAi(commands, baseUrl);
    if (!mounted.current) return;
    setStarting(false);
    if (result.kind === "ready") onRetry();
    else if (result.kind === "timeout") setOwnMessage(L("起動を待ちましたが、応答がありませんでした", "Waited for it to start, but got no response"));
    else setOwnMessage(result.message);
  };

  return (
    <div className="ai-card ai-error" role="alert" data-testid="ai-error">
      <div className="ai-error-head">
        <span className="ai-error-mark">⚠</span>
        <span className="ai-error-message">{ownMessage ?? message}</span>
        <button type="button" className="ai-close" aria-label={L("閉じる", "Close")} title={L("閉じる", "Close")} onClick={onClose}>
          ×
        </button>
      </div>
      {provider === "ollama" && installed && (
        <button type="button" className="ai-start-local" disabled={starting} onClick={() => void start()}>
          {starting ? L("ローカルAIを起動しています…", "Starting the local AI…") : L("ローカルAIを起動してやり直す", "Start the local AI and try again")}
        </button>
      )}
    </div>
  );
}
