// The emulator of one pane, with its add-ons, configured from the pane's profile.
import { FitAddon } from "@xterm/addon-fit";
import { SearchAddon } from "@xterm/addon-search";
import { SerializeAddon } from "@xterm/addon-serialize";
import { Unicode11Addon } from "@xterm/addon-unicode11";
import { WebglAddon } from "@xterm/addon-webgl";
import { Terminal, type ITerminalOptions } from "@xterm/xterm";
import { imeColors, seeThrough, terminalColors } from "../settings/colors";
import type { EffectiveSettings } from "../settings/settingsRecords";
import { EarlierScreenWrites } from "./earlierScreen";
import { OutputGuard } from "./outputGuard";
import { WORD_SEPARATORS } from "./wordSeparators";

/** Lines kept above the screen, as common terminals keep. */
const SCROLLBACK_LINES = 10_000;
const utf8 = new TextEncoder();

export interface Emulator {
  term: Terminal;
  fit: FitAddon;
  search: SearchAddon;
  serializer: SerializeAddon;
  /** Writes bytes from outside the page (the shell, a replay, a stored screen); done runs once they are parsed. */
  write(data: Uint8Array | string, done?: () => void): void;
  /** Writes of a stored screen or a replay, whose answers never reach the program. */
  earlier: EarlierScreenWrites;
}

export type TerminalLook = Pick<
  EffectiveSettings,
  "fontFamily" | "fontSize" | "fontWeight" | "fontWeightBold" | "lineHeight" | "themeName" | "opacity" | "backgroundColor" | "backgroundImage"
>;

/** The options that follow the profile's settings. */
export function lookOptions(look: TerminalLook): ITerminalOptions {
  return {
    fontFamily: look.fontFamily,
    fontSize: look.fontSize,
    fontWeight: look.fontWeight as ITerminalOptions["fontWeight"],
    fontWeightBold: look.fontWeightBold as ITerminalOptions["fontWeightBold"],
    lineHeight: look.lineHeight,
    allowTransparency: seeThrough(look),
    theme: terminalColors(look),
  };
}

export function createEmulator(look: TerminalLook): Emulator {
  const term = new Terminal({
    ...lookOptions(look),
    cursorBlink: true,
    allowProposedApi: true,
    macOptionClickForcesSelection: true,
    wordSeparator: WORD_SEPARATORS,
    scrollback: SCROLLBACK_LINES,
  });
  const fit = new FitAddon();
  const search = new SearchAddon();
  const serializer = new SerializeAddon();
  term.loadAddon(fit);
  term.loadAddon(search);
  term.loadAddon(serializer);
  // East Asian wide characters and emoji take the cells the shell expects.
  term.loadAddon(new Unicode11Addon());
  term.unicode.activeVersion = "11";
  // Output is outside input: counts that xterm.js would loop over are cut to the screen first.
  const guard = new OutputGuard(term);
  const write = (data: Uint8Array | string, done?: () => void) =>
    term.write(guard.filter(typeof data === "string" ? utf8.encode(data) : data), done);
  return { term, fit, search, serializer, write, earlier: new EarlierScreenWrites(write) };
}

/**
 * Draws with WebGL where the web view offers it (box-drawing lines join, fast output stays
 * cheap); without it, or once its context is lost, the DOM renderer draws. Call after open().
 */
export function preferWebglRenderer(term: Terminal): void {
  let webgl: WebglAddon | undefined;
  try {
    webgl = new WebglAddon();
    term.loadAddon(webgl);
  } catch {
    webgl?.dispose(); // no WebGL 2 here
    return;
  }
  webgl.onContextLoss(() => webgl.dispose());
}

/**
 * Draws every row again. A web view may drop a WebGL canvas's picture when it rebuilds the
 * canvas's layer (the pane shown again, a neighbour's focus changing the layers), and xterm.js
 * repaints only rows whose cells changed, so such a pane would stay blank until written to.
 */
export function redrawScreen(term: Terminal): void {
  term.refresh(0, term.rows - 1);
}

/** The input-method overlay follows the profile's colours and weight. */
export function setImeVariables(host: HTMLElement, look: TerminalLook): void {
  const { bg, fg } = imeColors(look);
  host.style.setProperty("--ime-bg", bg);
  host.style.setProperty("--ime-fg", fg);
  host.style.setProperty("--ime-font-weight", String(look.fontWeight));
}

/** Fits the terminal to its element; an element without a size yet keeps the terminal as it is. */
export function fitToElement(emulator: Emulator): void {
  try {
    emulator.fit.fit();
  } catch {
    // an element without a size yet
  }
}
