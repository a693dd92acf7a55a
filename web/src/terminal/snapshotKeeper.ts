// Keeps a copy of a pane's screen outside the page, and shows it again above a new session's output.
import type { SerializeAddon } from "@xterm/addon-serialize";
import { L } from "../i18n/language";
import type { Emulator } from "./emulator";
import type { RecordStore } from "./recordCommands";

const HISTORY_ROWS = 1_000;
const PERIOD_MS = 8_000;
/** Invisible, so the marker can be found again in later snapshots without being seen. */
const MARK = "\u2063";
const RULE = "─".repeat(8);
// The mark rides on the rule's first character: a zero-width character alone in the first
// column gets a cell of its own, which the serialize add-on skips, and the marker would be lost.
const MARKED_RULE = `─${MARK}${"─".repeat(7)}`;
const PROMPT_ENDINGS = ["%", "$", "#", ">", "❯", "➜", "»"];
const ESCAPES = /\x1b\][\s\S]*?(?:\x07|\x1b\\)|\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][AB012]|\x1b[=>]|\u2063/g;

/** The faint line written under a restored screen, in the current language. */
export function restoreMarker(): string {
  return `\r\n\x1b[2m${MARKED_RULE} ${L("ここまでが前回の画面です", "Everything above is from the previous session")} ${RULE}\x1b[0m\r\n`;
}

/** A screen is worth keeping unless it is empty or only one line that ends like a bare prompt. */
export function worthKeeping(snapshot: string): boolean {
  const lines = snapshot
    .replace(ESCAPES, "")
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
  if (lines.length !== 1) return lines.length > 1;
  return !PROMPT_ENDINGS.some((ending) => lines[0].endsWith(ending));
}

/**
 * The normal screen and its history, without what came before the last restore marker. A
 * full-screen program's alternate screen and the terminal modes stay out: restored into a new
 * shell they would leave it in that program's screen with mouse reporting on.
 */
export function snapshotText(serializer: SerializeAddon): string {
  const text = serializer.serialize({ scrollback: HISTORY_ROWS, excludeAltBuffer: true, excludeModes: true });
  const mark = text.lastIndexOf(MARK);
  if (mark < 0) return text;
  const lineEnd = text.indexOf("\n", mark);
  return lineEnd < 0 ? "" : text.slice(lineEnd + 1);
}

export interface SnapshotKeeper {
  /** Settles once the earlier screen has been written (or there was none to write). */
  restored: Promise<void>;
  /** Ends the periodic saves and saves once more; call it while the emulator still exists. */
  stop(): void;
}

/**
 * Restores the key's stored screen when asked, then saves the screen every period while it changes.
 * The stored screen is a file from outside the page, so it goes through the emulator's guarded write.
 */
export function startSnapshotKeeper(
  write: Emulator["write"],
  serializer: SerializeAddon,
  key: string,
  restore: boolean,
  store: RecordStore,
): SnapshotKeeper {
  let stopped = false;
  let timer: ReturnType<typeof setInterval> | undefined;
  let lastSaved: string | undefined;

  const restored = (restore ? store.loadScreen(key) : Promise.resolve(""))
    .then((earlier) => {
      if (!stopped && worthKeeping(earlier)) write(earlier + restoreMarker());
    })
    .catch(() => {}) // nothing restored; the new session shows alone
    .then(() => {
      if (stopped) return;
      timer = setInterval(() => {
        const text = snapshotText(serializer);
        if (!worthKeeping(text) || text === lastSaved) return;
        store.saveScreen(key, text).then(
          () => (lastSaved = text),
          () => {}, // tried again at the next tick
        );
      }, PERIOD_MS);
    });

  return {
    restored,
    stop() {
      stopped = true;
      clearInterval(timer);
      const text = snapshotText(serializer);
      if (worthKeeping(text)) store.saveScreen(key, text).catch(() => {});
    },
  };
}
