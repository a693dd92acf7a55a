// What goes into a terminal as a paste (the clipboard, the primary selection, a drop, the
// assistant's command): text only. A paste end marker inside it would end the program's paste
// early and run the rest; other control characters would edit the line or send signals.

const PASTE_MARKERS = /(?:\x1b\[|\x9b)20[01]~/g;
// Tab and the line ends stay; the emulator turns line ends into the carriage returns a paste sends.
const CONTROLS = /[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]/g;

export function pasteSafe(text: string): string {
  // Whole markers first, so no "[201~" is left in sight; dropping ESC afterwards leaves none that works.
  return text.replace(PASTE_MARKERS, "").replace(CONTROLS, "");
}

/**
 * A command typed in for the user to run: one paste, so a program that takes bracketed pastes holds
 * every line unrun; one that does not would run each line at its end, so there lines join with blanks.
 */
export function insertedText(text: string, bracketed: boolean): string {
  const safe = pasteSafe(text);
  return bracketed ? safe : safe.replace(/\r?\n|\r/g, " ");
}
