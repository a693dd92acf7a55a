// What a key does in the assistant. Ctrl+Enter and Ctrl+Shift+Enter belong to the assistant while
// focus is in it, ahead of the workspace's bindings.
import { keyHint } from "../workspace/keys";
import type { RequestPhase } from "./useAiRequest";

/** "leave": the keyboard goes back to the terminal; "dismiss": the same, closing the card or error first. */
export type AssistantKeyAction = "submit" | "run" | "insert" | "reset" | "leave" | "dismiss";

type KeyLike = Pick<KeyboardEvent, "key" | "keyCode" | "isComposing" | "ctrlKey" | "metaKey" | "shiftKey">;

export const RUN_KEY = "ctrl+enter";
export const INSERT_KEY = "ctrl+shift+enter";
/** The keys the assistant takes before the workspace's bindings, as its root declares them. */
export const ASSISTANT_OWN_KEYS = `${RUN_KEY} ${INSERT_KEY}`;
export const runKeyHint = () => keyHint(RUN_KEY);
export const insertKeyHint = () => keyHint(INSERT_KEY);

/** The action of a press; `inInput` when it comes from the request input. Keys of an input method's composition do nothing. */
export function assistantKeyAction(event: KeyLike, phase: RequestPhase["kind"], inInput: boolean): AssistantKeyAction | null {
  if (event.isComposing || event.keyCode === 229) return null;
  const command = event.ctrlKey || event.metaKey;
  if (event.key === "Enter" && command) return phase === "preview" ? (event.shiftKey ? "insert" : "run") : null;
  if (!inInput) return event.key === "Escape" && phase !== "idle" ? "dismiss" : null;
  if (event.key === "Enter" && !event.shiftKey) return "submit";
  if (event.key === "Escape") return phase === "idle" ? "leave" : "reset";
  return null;
}
