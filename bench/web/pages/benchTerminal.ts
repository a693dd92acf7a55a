// The product's emulator with the default profile, as a pane builds it, in a box of the pane's
// size (w and h in the address, in CSS pixels). Both benchmark pages start from it, so they parse
// and draw exactly as the product does.
import "@xterm/xterm/css/xterm.css";
import { effectiveSettings } from "../../../web/src/settings/profileStore";
import { DEFAULT_APP_PREFS, DEFAULT_PROFILE_SETTINGS } from "../../../web/src/settings/settingsRecords";
import { createEmulator, preferWebglRenderer, type Emulator } from "../../../web/src/terminal/emulator";

export function openTerminal(): Emulator {
  const params = new URLSearchParams(location.search);
  const host = document.getElementById("terminal")!;
  host.style.width = `${Number(params.get("w")) || 800}px`;
  host.style.height = `${Number(params.get("h")) || 600}px`;
  const emulator = createEmulator(effectiveSettings(DEFAULT_PROFILE_SETTINGS, DEFAULT_APP_PREFS));
  emulator.term.open(host);
  preferWebglRenderer(emulator.term);
  emulator.fit.fit();
  emulator.term.focus();
  return emulator;
}
