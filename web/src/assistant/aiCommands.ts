// The native AI commands the assistant calls, with the provider and model from the app preferences.
// Replies come from the core and, through it, from an AI: each field is checked before use.
import { invoke } from "../bridge";
import { errorText } from "../onboarding/aiSetup";
import type { AppPrefs } from "../settings/settingsRecords";

export interface AiProposal {
  command: string;
  explanation: string;
}

export interface AiCommands {
  generate(request: string): Promise<AiProposal>;
  explain(context: string): Promise<AiProposal>;
  ask(question: string): Promise<string>;
  toolInstalled(name: string): Promise<boolean>;
  ollamaInstalled(): Promise<boolean>;
  ollamaStart(): Promise<void>;
  ollamaPing(baseUrl: string): Promise<boolean>;
}

type AiPrefs = Pick<AppPrefs, "aiProvider" | "ollamaBaseUrl" | "ollamaModel" | "claudeModel">;

/** Where a request goes: the provider, the Ollama address and the model of that provider. */
export function aiTarget(prefs: AiPrefs): { provider: string; baseUrl: string; model: string } {
  return {
    provider: prefs.aiProvider,
    baseUrl: prefs.ollamaBaseUrl,
    model: prefs.aiProvider === "claude" ? prefs.claudeModel : prefs.ollamaModel,
  };
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");

/** A reply's command and explanation; anything else counts as empty. */
export function proposalOf(reply: unknown): AiProposal {
  const record = typeof reply === "object" && reply !== null ? (reply as Record<string, unknown>) : {};
  return { command: textOf(record.command), explanation: textOf(record.explanation) };
}

/** A failure as the user reads it: the native message as received, anything else as text. */
export const failureText = (reason: unknown) => errorText(reason) || String(reason);

/** The commands with the preferences read at each call, so a change in settings applies at once. */
export function nativeAiCommands(prefs: () => AiPrefs): AiCommands {
  const withTarget = <T>(cmd: string, args: Record<string, unknown>) => invoke<T>(cmd, { ...aiTarget(prefs()), ...args });
  return {
    generate: async (request) => proposalOf(await withTarget("ai_generate", { request })),
    explain: async (context) => proposalOf(await withTarget("ai_explain", { context })),
    ask: async (question) => textOf(await withTarget("ai_ask", { question })),
    toolInstalled: async (name) => (await invoke<unknown>("tool_installed", { name })) === true,
    ollamaInstalled: async () => (await invoke<unknown>("ollama_installed")) === true,
    ollamaStart: async () => void (await invoke("ollama_start")),
    ollamaPing: async (baseUrl) => (await invoke<unknown>("ollama_ping", { baseUrl })) === true,
  };
}
