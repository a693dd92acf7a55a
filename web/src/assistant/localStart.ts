// Starting the local AI from an error card and waiting for it to answer.
import { failureText, type AiCommands } from "./aiCommands";

export const PING_EVERY_MS = 700;
export const START_WAIT_MS = 20_000;

export type LocalStartResult = { kind: "ready" } | { kind: "timeout" } | { kind: "failed"; message: string };

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Starts Ollama, then pings it every 700 ms until it answers. The deadline is tested before each
 * wait, so the last ping may begin up to 700 ms after it; only that ping's false ends the wait.
 */
export async function startLocalAi(commands: Pick<AiCommands, "ollamaStart" | "ollamaPing">, baseUrl: string): Promise<LocalStartResult> {
  const started = Date.now();
  try {
    await commands.ollamaStart();
  } catch (reason) {
    return { kind: "failed", message: failureText(reason) };
  }
  while (Date.now() - started < START_WAIT_MS) {
    await pause(PING_EVERY_MS);
    if (await commands.ollamaPing(baseUrl).catch(() => false)) return { kind: "ready" };
  }
  return { kind: "timeout" };
}
