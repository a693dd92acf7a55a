// The one way the assistant's commands reach a terminal: into the pane the request was made from.
import { L } from "../i18n/language";
import type { SendOutcome } from "../workspace/useWorkspace";
import { canSend, cleanCommand } from "./commandText";

export type { SendOutcome };

/** The workspace's handle that writes into a given pane, asking first when that pane is busy. */
export interface PaneSender {
  sendToPane(paneId: number, text: string, execute: boolean): Promise<SendOutcome>;
}

export const paneGoneMessage = () => L("アクティブなターミナルが見つかりませんでした", "No active terminal found");

/**
 * Writes the command into that pane (not whichever is active now), with a line feed when it is to run.
 * A command that may not run (critical without the user's tick, or with an unfilled slot) is never
 * run, a critical one without the tick is not typed in either, and neither reaches the busy pane's
 * question: it answers "cancelled" and writes nothing.
 */
export function sendToPane(
  workspace: PaneSender,
  paneId: number,
  command: string,
  execute: boolean,
  { ackCritical = false }: { ackCritical?: boolean } = {},
): Promise<SendOutcome> {
  const text = cleanCommand(command).trim();
  if (text === "" || !canSend(text, ackCritical, execute)) return Promise.resolve("cancelled");
  return workspace.sendToPane(paneId, text, execute);
}
