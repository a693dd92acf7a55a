// The application menu's side of the actions: its items come back as actions, and it shows the
// page's keys as its accelerators.
import { useEffect } from "react";
import { invoke } from "../bridge";
import type { Keybindings } from "./keybindings";
import { acceleratorOf, KEY_ACTIONS } from "./keys";

/** The switcher's keys are the page's own; a key being recorded must reach the page, not the menu. */
const NOT_IN_MENU = new Set(["terminal_next", "terminal_prev"]);

/** The accelerator of every action that has one the menu can show. */
export function menuAccelerators(bindings: Readonly<Record<string, string>>, recording: string | null): Record<string, string> {
  const accels: Record<string, string> = {};
  for (const { id } of KEY_ACTIONS) {
    if (id === recording || NOT_IN_MENU.has(id)) continue;
    const accel = acceleratorOf(bindings[id] ?? "");
    if (accel !== null) accels[id] = accel;
  }
  return accels;
}

let refusalNoted = false;

/** Sent at start and on every change; a core without the command keeps its menu as it is. */
export function useMenuAccelerators({ bindings, recordingAction }: Keybindings, lang: string): void {
  useEffect(() => {
    invoke("set_accelerators", { accels: menuAccelerators(bindings, recordingAction), lang }).catch((reason: unknown) => {
      if (refusalNoted) return;
      refusalNoted = true;
      console.debug("menu accelerators not taken:", reason);
    });
  }, [bindings, recordingAction, lang]);
}
