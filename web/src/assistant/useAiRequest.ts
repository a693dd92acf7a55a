// One assistant request at a time: recipe first, else the AI; the editable card it fills; sending it
// to the pane that was active when the user asked.
import { useMemo, useRef, useState } from "react";
import { classifyDanger, type DangerResult } from "../ai/danger";
import { installCommandOf, matchRecipe, recipeLabel } from "../ai/recipes";
import { fillRecipe } from "../ai/recipeFill";
import type { Recipe } from "../ai/recipeTable";
import { L, Lf } from "../i18n/language";
import { failureText, type AiCommands, type AiProposal } from "./aiCommands";
import { canExecute, canInsert, canSend, cleanCommand, hasPlaceholder, lastChars } from "./commandText";
import { paneGoneMessage, type SendOutcome } from "./sendToPane";

export type RequestPhase =
  | { kind: "idle" }
  | { kind: "generating" }
  | { kind: "preview"; explanation: string }
  | { kind: "error"; message: string };

/** How much of a failure's end goes to the explanation. */
export const EXPLAIN_TAIL_CHARS = 4000;

export type PaneSend = (paneId: number, command: string, execute: boolean, options: { ackCritical: boolean }) => Promise<SendOutcome>;

export interface AiRequestDeps {
  commands: AiCommands;
  /** The pane a request made now belongs to. */
  activePane(): number;
  send: PaneSend;
}

interface RequestState {
  request: string;
  phase: RequestPhase;
  command: string;
  ackCritical: boolean;
  explaining: boolean;
  /** The pane the shown command belongs to: the one active when it was asked for. */
  paneId: number | null;
}

const IDLE: RequestState = { request: "", phase: { kind: "idle" }, command: "", ackCritical: false, explaining: false, paneId: null };
const NO_DANGER: DangerResult = { danger: false, level: "none", reasons: [] };

const preview = (explanation: string): RequestPhase => ({ kind: "preview", explanation });

export function useAiRequest(deps: AiRequestDeps) {
  const [state, setState] = useState(IDLE);
  const current = useRef(state);
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const retryAction = useRef<(() => void) | null>(null);

  const actions = useMemo(() => {
    const update = (patch: Partial<RequestState>) => {
      current.current = { ...current.current, ...patch };
      setState(current.current);
    };
    const busy = () => current.current.phase.kind === "generating";
    // Every command entering the card is cleaned and takes the tick away, whoever puts it there.
    const showCommand = (command: string, paneId: number | null, phase: RequestPhase) =>
      update({ command: cleanCommand(command), ackCritical: false, paneId, phase });
    const showError = (reason: unknown) => update({ phase: { kind: "error", message: failureText(reason) } });

    /** A recipe's command, or the install command of the program it needs when that is missing. */
    async function showRecipe(recipe: Recipe, command: string, explanation: string, paneId: number) {
      const needs = recipe.requires;
      if (needs !== undefined) {
        const found = await depsRef.current.commands.toolInstalled(needs).catch(() => true);
        if (!found) {
          const explain = Lf(
            "この操作には %@ が要りますが、見つかりませんでした。先に下のコマンドで入れてください。",
            "This needs %@, but it was not found. Install it with the command below first.",
            needs,
          );
          showCommand(installCommandOf(recipe) ?? "", paneId, preview(explain));
          return;
        }
      }
      showCommand(command, paneId, preview(explanation));
    }

    async function generate(text: string, paneId: number) {
      const match = matchRecipe(text);
      if (match) {
        const missing = match.missing.map((slot) => `{${slot.name}}`).join(" ");
        const explanation = missing
          ? Lf(
              "登録済みの手順です（AIには問い合わせていません）。%@ の部分を対象の名前に置きかえてから実行してください。",
              "A saved recipe (no AI was used). Replace %@ with the name you want, then run it.",
              missing,
            )
          : L("登録済みの手順です（AIには問い合わせていません）。内容を確かめてから実行してください。", "A saved recipe (no AI was used). Check it, then run it.");
        return showRecipe(match.intent, match.command, explanation, paneId);
      }
      update({ phase: { kind: "generating" } });
      await depsRef.current.commands.generate(text).then(
        (reply: AiProposal) => showCommand(reply.command, paneId, preview(reply.explanation)),
        showError,
      );
    }

    async function askFor(question: string, paneId: number) {
      update({ phase: { kind: "generating" } });
      await depsRef.current.commands.ask(question).then((answer) => showCommand("", paneId, preview(answer)), showError);
    }

    async function explainFor(failure: string, paneId: number) {
      update({ explaining: true, phase: { kind: "generating" } });
      await depsRef.current.commands
        .explain(lastChars(failure, EXPLAIN_TAIL_CHARS))
        .then((reply) => showCommand(reply.command, paneId, preview(reply.explanation)), showError);
      update({ explaining: false });
    }

    /** Takes the given text (put into the input) or the input; null when there is nothing to do. */
    const takeText = (text?: string) => {
      const taken = (text ?? current.current.request).trim();
      if (taken === "" || busy()) return null;
      if (text !== undefined) update({ request: text });
      return taken;
    };

    const remember = (action: () => Promise<void>) => {
      retryAction.current = () => void action();
      return action();
    };

    return {
      setRequest: (request: string) => update({ request }),
      setCommand: (command: string) => update({ command: cleanCommand(command), ackCritical: false }),
      setAckCritical: (ackCritical: boolean) => update({ ackCritical }),
      submit(text?: string): Promise<void> {
        const taken = takeText(text);
        if (taken === null) return Promise.resolve();
        const paneId = depsRef.current.activePane();
        return remember(() => generate(taken, paneId));
      },
      async previewIntent(recipe: Recipe, values: Record<string, string>): Promise<void> {
        if (busy()) return;
        await showRecipe(recipe, fillRecipe(recipe, values), recipeLabel(recipe.id), depsRef.current.activePane());
      },
      ask(text?: string): Promise<void> {
        const taken = takeText(text);
        if (taken === null) return Promise.resolve();
        const paneId = depsRef.current.activePane();
        return remember(() => askFor(taken, paneId));
      },
      /** Explains a failure; its command goes to the pane whose command failed. */
      explainError(failure: string, paneId: number): Promise<void> {
        if (busy()) return Promise.resolve();
        update({ request: "" });
        return remember(() => explainFor(failure, paneId));
      },
      /** Whether the command went into its pane; running needs `canExecute`, typing it in `canInsert`. */
      async send(run: boolean): Promise<boolean> {
        const { command, ackCritical, paneId } = current.current;
        const text = command.trim();
        if (text === "" || !canSend(text, ackCritical, run)) return false;
        const outcome = paneId === null ? "gone" : await depsRef.current.send(paneId, text, run, { ackCritical });
        if (outcome === "gone") update({ phase: { kind: "error", message: paneGoneMessage() } });
        return outcome === "sent";
      },
      retry: () => retryAction.current?.(),
      reset: () => update({ ...IDLE }),
    };
  }, []);

  const command = state.command;
  const danger = useMemo(() => (command.trim() === "" ? NO_DANGER : classifyDanger(command)), [command]);
  return {
    ...state,
    ...actions,
    danger,
    hasPlaceholder: hasPlaceholder(command),
    busy: state.phase.kind === "generating",
    canExecute: canExecute(command, state.ackCritical),
    canInsert: canInsert(command, state.ackCritical),
  };
}

export type AiRequest = ReturnType<typeof useAiRequest>;
