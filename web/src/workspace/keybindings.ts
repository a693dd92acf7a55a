// The key bindings in use: the defaults with the user's stored choices laid over them, and the
// action whose new key is being recorded.
import { useCallback, useMemo, useRef, useState } from "react";
import { inDesktopWindow } from "../bridge";
import { isRecord, readStoredJson, writeStoredJson } from "../settings/storage";
import { defaultKeyOf, KEY_ACTIONS, keyHint } from "./keys";

export const KEYBINDINGS_KEY = "ormavel.keybindings.v3";
const KEYBINDINGS_V2_KEY = "ormavel.keybindings.v2";

export type Bindings = Readonly<Record<string, string>>;

export const defaultBindings = (inBrowser: boolean): Bindings =>
  Object.fromEntries(KEY_ACTIONS.map((a) => [a.id, defaultKeyOf(a, inBrowser)]));

/** The defaults of this page: a browser tab's, or a desktop window's. */
export const DEFAULT_BINDINGS: Bindings = defaultBindings(!inDesktopWindow());

/** In a browser tab: action → the desktop key it was saved with before it had a browser key; the browser keeps that key. */
const KEPT_BY_BROWSER: ReadonlyMap<string, string> = inDesktopWindow()
  ? new Map()
  : new Map(KEY_ACTIONS.flatMap((a) => ("browserKey" in a ? [[a.id, a.defaultKey] as const] : [])));

/**
 * Stored entries over the defaults. Entries of unknown ids are kept (and ignored); an entry that is
 * not a text, as an imported settings file can bring, falls back to that action's default, as does a
 * key the browser keeps for itself (saved before those actions had a browser key), which never arrives.
 */
function overlay(stored: Record<string, unknown>): Record<string, string> {
  const bindings: Record<string, string> = { ...DEFAULT_BINDINGS };
  for (const [id, combo] of Object.entries(stored)) {
    if (typeof combo === "string" && KEPT_BY_BROWSER.get(id) !== combo) bindings[id] = combo;
  }
  return bindings;
}

/** The bindings of this page: v3 when stored, else v2 carried over once (and written as v3), else the defaults. */
export function loadKeybindings(): Record<string, string> {
  const v3 = readStoredJson(KEYBINDINGS_KEY);
  if (v3 !== undefined) return isRecord(v3) ? overlay(v3) : { ...DEFAULT_BINDINGS };
  const v2 = readStoredJson(KEYBINDINGS_V2_KEY);
  if (!isRecord(v2)) return { ...DEFAULT_BINDINGS };
  // The assistant's key used to be the one clearing the terminal now has.
  const carried = v2.ai_bar === "cmd+k" ? { ...v2, ai_bar: DEFAULT_BINDINGS.ai_bar } : v2;
  const bindings = overlay(carried);
  writeStoredJson(KEYBINDINGS_KEY, bindings);
  return bindings;
}

/** The combinations held by more than one action. */
export function duplicateCombos(bindings: Bindings): ReadonlySet<string> {
  const seen = new Set<string>();
  const twice = new Set<string>();
  for (const { id } of KEY_ACTIONS) {
    const combo = bindings[id];
    if (!combo) continue;
    if (seen.has(combo)) twice.add(combo);
    seen.add(combo);
  }
  return twice;
}

/** How an action's key is written for the user; "" when it has none. */
export function bindingHint(bindings: Bindings, id: string): string {
  return keyHint(bindings[id] ?? "");
}

/**
 * A text whose key marks (the texts write "⌘⇧K" and the like) name the key bound to each mark's
 * action now, or `none` where the action has no key.
 */
export function withKeyMarks(
  text: string,
  marks: readonly (readonly [mark: string, action: string])[],
  hintOf: (action: string) => string,
  none: string,
): string {
  return marks.reduce((done, [mark, action]) => done.replaceAll(mark, hintOf(action) || none), text);
}

/** A tooltip with the action's key after it, when it has one. */
export const withKeyHint = (text: string, hint: string) => (hint ? `${text} (${hint})` : text);

export interface Keybindings {
  bindings: Bindings;
  setKeybinding(id: string, combo: string): void;
  /** Back to the action's default key. */
  resetKeybinding(id: string): void;
  recordingAction: string | null;
  /** null ends a recording; the Keys tab calls it when it goes away, so no recording outlives it. */
  setRecordingAction(id: string | null): void;
  duplicates: ReadonlySet<string>;
}

/** Read once per page; every change is written at once. */
export function useKeybindings(): Keybindings {
  const [bindings, setBindings] = useState<Bindings>(loadKeybindings);
  const [recordingAction, setRecordingAction] = useState<string | null>(null);
  const latest = useRef(bindings);

  const setKeybinding = useCallback((id: string, combo: string) => {
    const next = { ...latest.current, [id]: combo };
    latest.current = next;
    writeStoredJson(KEYBINDINGS_KEY, next);
    setBindings(next);
  }, []);
  const resetKeybinding = useCallback((id: string) => setKeybinding(id, DEFAULT_BINDINGS[id] ?? ""), [setKeybinding]);
  const duplicates = useMemo(() => duplicateCombos(bindings), [bindings]);

  return useMemo(
    () => ({ bindings, setKeybinding, resetKeybinding, recordingAction, setRecordingAction, duplicates }),
    [bindings, setKeybinding, resetKeybinding, recordingAction, duplicates],
  );
}
