// Turns a pane's output into plain, time-stamped lines and appends them in batches to its profile's log of the day.
import { messageOf } from "../bridge/transport";
import { Lf } from "../i18n/language";

const FLUSH_DELAY_MS = 3_000;
/** Counted in the page's characters, not bytes. */
const FLUSH_SIZE = 65_536;

// Applied in this order; each batch is stripped alone, so a sequence split across batches leaves its tail.
const ESCAPES = [
  /\x1b\][\s\S]*?(?:\x07|\x1b\\)/g, // OSC
  /\x1b\[[0-?]*[ -/]*[@-~]/g, // CSI, private markers (< = > ?) and colons included
  /\x1b[()][AB012]|\x1b[=>]|\x1b[PX^_][\s\S]*?\x1b\\/g, // charsets, keypad, DCS/SOS/PM/APC
  /[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]/g, // controls except tab, line feed and carriage return
];
const LINE_ENDS = /(\r?\n)/;

export function stripEscapes(text: string): string {
  return ESCAPES.reduce((rest, pattern) => rest.replace(pattern, ""), text);
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** [HH:MM:SS] and a blank, in local time. */
export function timeStamp(at: Date): string {
  return `[${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}:${twoDigits(at.getSeconds())}] `;
}

/** The local date as YYYY-MM-DD, which names the day's log file. */
export function logDay(at: Date): string {
  return `${at.getFullYear()}-${twoDigits(at.getMonth() + 1)}-${twoDigits(at.getDate())}`;
}

export type AppendLog = (profile: string, day: string, text: string) => Promise<unknown>;
/** Shows the user that the log could not be written; false when it could not be shown (the pane is gone). */
export type TellLogFailure = (message: string) => boolean;

// Once told, the user is not told again in this window run: a full disk fails every batch of every pane.
let failureTold = false;

/** A faint line for the pane's terminal, with the store's own message. */
export function logFailureNotice(message: string): string {
  return `\r\n\x1b[2m[${Lf("ログを書けませんでした: %@", "Could not write the log: %@", message)}]\x1b[0m\r\n`;
}

/** Tells the user once per window run, whichever pane's log failed first. */
export function tellLogFailureOnce(message: string, tell: TellLogFailure): void {
  if (!failureTold) failureTold = tell(message);
}

export function resetLogFailureNoticeForTest(): void {
  failureTold = false;
}

export class LogWriter {
  private buffer = "";
  private timer: ReturnType<typeof setTimeout> | undefined;
  private atLineStart = true;

  /** The profile name is read anew at each flush, so a profile switch takes the later output. */
  constructor(
    private readonly profileName: () => string,
    private readonly append: AppendLog,
    private readonly tellFailure: TellLogFailure,
  ) {}

  write(output: string): void {
    const text = stripEscapes(output);
    if (!text) return;
    let stamped = "";
    for (const part of text.split(LINE_ENDS)) {
      if (!part) continue;
      if (part === "\n" || part === "\r\n") {
        stamped += "\n";
        this.atLineStart = true;
      } else {
        if (this.atLineStart) stamped += timeStamp(new Date());
        stamped += part;
        this.atLineStart = false;
      }
    }
    this.buffer += stamped;
    if (this.buffer.length >= FLUSH_SIZE) this.flush();
    else this.timer ??= setTimeout(() => this.flush(), FLUSH_DELAY_MS);
  }

  stop(): void {
    this.flush();
  }

  private flush(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    const text = this.buffer;
    this.buffer = "";
    // A failed append loses its text; the terminal goes on.
    if (text) this.append(this.profileName(), logDay(new Date()), text).catch((reason) => this.failed(messageOf(reason)));
  }

  private failed(message: string): void {
    tellLogFailureOnce(message, this.tellFailure);
  }
}
