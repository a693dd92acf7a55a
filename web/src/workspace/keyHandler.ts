// The handler that sees every key press of the window before the terminal or a field does.
import { useEffect } from "react";
import { escapeHeld } from "../remote/useEscapeKey";
import type { Bindings } from "./keybindings";
import { comboOf, FIXED_KEYS, KEY_ACTIONS, tabDigitAction } from "./keys";
import type { OverlayName, Overlays } from "./overlays";

/** What a press may act on, read afresh for every press. */
export interface KeyHandlerContext {
  bindings: Bindings;
  recordingAction: string | null;
  setKeybinding(id: string, combo: string): void;
  setRecordingAction(id: string | null): void;
  overlays: Overlays;
  dispatch(action: string): void;
  /** Gives the keyboard back to the active pane once what Escape closed is gone. */
  keyboardBack(): void;
  /** An open first-run wizard takes Escape before anything else. */
  onboarding?: { open: boolean; finish(): void };
  switcher?: SwitcherKeys;
  search?: { open: boolean; closeSearch(): void };
}

/** What the keys do to the switcher. */
export interface SwitcherKeys {
  open: boolean;
  step(d: number): void;
  stepRow(d: number): void;
  jump(position: number): void;
  commit(): void;
  cancel(): void;
}

/** While the switcher is open, by the physical key. */
function switcherKey(switcher: SwitcherKeys, event: KeyboardEvent): boolean {
  const digit = /^Digit([1-9])$/.exec(event.code);
  if (digit) switcher.jump(Number(digit[1]) - 1);
  else if (event.code === "ArrowRight") switcher.step(1);
  else if (event.code === "ArrowLeft") switcher.step(-1);
  else if (event.code === "ArrowDown") switcher.stepRow(1);
  else if (event.code === "ArrowUp") switcher.stepRow(-1);
  else if (event.key === "Enter") switcher.commit();
  else if (event.key === "Escape") switcher.cancel();
  else return false;
  return true;
}

const SWITCHER_STEPS: Readonly<Record<string, number>> = { terminal_next: 1, terminal_prev: -1 };

/** The overlays that Escape closes, all at once. */
const CLOSED_BY_ESCAPE: readonly OverlayName[] = ["settings", "splitMenu", "arrMenu", "layout", "profileJump", "links"];

type MarkedEvent = KeyboardEvent & { __ormavelHandled?: boolean };

/** The first action of the table bound to a combination. */
function actionOfCombo(bindings: Bindings, combo: string): string | null {
  if (!combo) return null;
  return KEY_ACTIONS.find((a) => bindings[a.id] === combo)?.id ?? tabDigitAction(combo) ?? FIXED_KEYS[combo] ?? null;
}

/** A press with Ctrl, Alt or Super can become a binding; plain keys and Shift+key cannot. */
const bindable = (combo: string) => /^(cmd|ctrl|alt)\+./.test(combo);

/**
 * Whether the press was taken. A taken press is marked, so the window's listener and a terminal
 * pane that asks about the same press never act twice.
 */
export function createKeyHandler(context: () => KeyHandlerContext): (event: KeyboardEvent) => boolean {
  return (event) => {
    const marked = event as MarkedEvent;
    if (marked.__ormavelHandled) return true;
    const taken = act(context(), event);
    if (taken) {
      marked.__ormavelHandled = true;
      event.preventDefault();
    }
    return taken;
  };
}

/** A confirmation or a picker on screen answers Escape itself; the overlays under it stay open. */
const ownEscape = (event: KeyboardEvent) =>
  escapeHeld() || (event.target instanceof Element && event.target.closest('[role="alertdialog"]') !== null);

/** A part of the page may claim keys for itself while focus is in it (data-own-keys="ctrl+enter ..."). */
const ownedByFocusedPart = (event: KeyboardEvent, combo: string) =>
  event.target instanceof Element &&
  (event.target.closest("[data-own-keys]")?.getAttribute("data-own-keys") ?? "").split(" ").includes(combo);

function act(ctx: KeyHandlerContext, event: KeyboardEvent): boolean {
  if (event.key === "Escape" && ownEscape(event)) return false;
  const combo = comboOf(event);
  if (combo !== "" && ownedByFocusedPart(event, combo)) return false;
  if (ctx.onboarding?.open && event.key === "Escape") {
    ctx.onboarding.finish();
    return true;
  }
  if (ctx.recordingAction !== null) {
    if (event.key === "Escape") {
      ctx.setRecordingAction(null);
    } else if (bindable(combo)) {
      ctx.setKeybinding(ctx.recordingAction, combo);
      ctx.setRecordingAction(null);
    }
    return true;
  }
  if (ctx.switcher?.open && switcherKey(ctx.switcher, event)) return true;
  if (event.key === "Escape") {
    const open = CLOSED_BY_ESCAPE.filter((name) => ctx.overlays[name].open);
    for (const name of open) ctx.overlays[name].close();
    if (open.length > 0) ctx.keyboardBack();
    const search = ctx.search?.open === true;
    if (search) ctx.search?.closeSearch();
    if (open.length > 0 || search) return true;
  }
  const action = actionOfCombo(ctx.bindings, combo);
  if (action === null) return false;
  if (ctx.switcher && Object.hasOwn(SWITCHER_STEPS, action)) ctx.switcher.step(SWITCHER_STEPS[action]);
  else ctx.dispatch(action);
  return true;
}

/** The window hears every press first (capture phase) and stops a taken one there. */
export function useWindowKeys(handleKey: (event: KeyboardEvent) => boolean): void {
  useEffect(() => {
    const listener = (event: KeyboardEvent) => {
      if (handleKey(event)) event.stopPropagation();
    };
    window.addEventListener("keydown", listener, true);
    return () => window.removeEventListener("keydown", listener, true);
  }, [handleKey]);
}
