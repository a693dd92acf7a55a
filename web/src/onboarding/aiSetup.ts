// The native commands the wizard uses to connect an AI: is a local Ollama answering, is a Claude
// key stored, store or remove the key. The key itself is only ever passed to set_claude_key.
import { invoke } from "../bridge";
import { openExternal } from "../terminal/helperCommands";

export interface AiSetup {
  ollamaPing(baseUrl: string): Promise<boolean>;
  hasClaudeKey(): Promise<boolean>;
  setClaudeKey(key: string): Promise<void>;
  openExternal(target: string): void;
}

export const OLLAMA_DOWNLOAD_URL = "https://ollama.com/download";

export const nativeAiSetup: AiSetup = {
  ollamaPing: (baseUrl) => invoke<boolean>("ollama_ping", { baseUrl }),
  hasClaudeKey: () => invoke<boolean>("has_claude_key"),
  setClaudeKey: (key) => invoke<void>("set_claude_key", { key }),
  openExternal,
};

/** A command's own error text, when it gave one. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return "";
}
