// A real emulator without a page element, for tests of what it holds in its buffer.
import { afterEach } from "vitest";
import { DEFAULT_PROFILE_SETTINGS } from "../../settings/settingsRecords";
import { createEmulator } from "../emulator";
import type { Terminal } from "@xterm/xterm";

const made: Terminal[] = [];
afterEach(() => {
  for (const term of made.splice(0)) term.dispose();
});

/** A terminal of the given size holding `text` once parsed. */
export async function emulatorWith(text: string, cols: number, rows = 30): Promise<Terminal> {
  const { term } = createEmulator({ ...DEFAULT_PROFILE_SETTINGS, fontSize: 13 });
  made.push(term);
  term.resize(cols, rows);
  await new Promise<void>((resolve) => term.write(text, resolve));
  return term;
}
