// The session behind one terminal view: spawn, the session's events, input, resize and the controller.
import type { IDisposable } from "@xterm/xterm";
import { base64ToBytes, LOG_FAILED_EVENT, type PtyPort } from "./ptyCommands";
import { RECONNECTED_EVENT } from "../bridge";
import { SessionEvents, type SessionEventSink } from "./sessionEvents";
import { systemClipboard } from "./clipboardText";
import { CommandMarks } from "./marks";
import { installShellIntegration, type ShellIntegration, type ShellReports } from "./shellIntegration";
import { fitToElement, type Emulator } from "./emulator";
import type { LentSize, TerminalController } from "./terminalController";
import { insertedText, pasteSafe } from "./pasteText";
import { installNotifyOsc } from "../notify/notifyOsc";
import type { NotifySignal } from "../notify/signal";

/** Read at every call, so the workspace may hand in new callbacks at any render. */
export interface SessionCallbacks extends ShellReports {
  onExit(): void;
  onControllerChange(controller: TerminalController | null): void;
  onTitle(title: string): void;
  /** The shell's name, once the session has started. */
  onShell?(name: string): void;
  onBell?(): void;
  onNotifySignal?(signal: NotifySignal): void;
  onOutput?(): void;
  onUserInput?(): void;
  onSearchResults?(index: number, count: number): void;
}

/** What else follows the session's life: the pane's screen snapshots and the failures of its log, which the native side writes. */
export interface SessionRecords {
  /** Settles once an earlier screen has been shown, so live output lands below it. */
  started(resumed: boolean): Promise<void>;
  logFailed(message: string): void;
  stop(): void;
}

export interface SessionStart {
  cwd?: string;
  termSessionId: string;
  persistent: boolean;
  /** The profile whose log takes the output; absent or "" for none. */
  logName?: string;
}

export interface InputFilter {
  process(text: string): string;
  /** The next input is a paste. */
  paste(): void;
}

interface LogFailedPayload {
  id: number;
  message: string;
}

const EXITED_LINE = "\r\n\x1b[90m[process exited]\x1b[0m\r\n";
const failedLine = (message: string) => `\x1b[31m${message}\x1b[0m\r\n`;
const noteLine = (note: string) => `\x1b[2m${note}\x1b[0m\r\n`;
const SEARCH_DECORATIONS = {
  matchBackground: "#3b4a6b",
  matchBorder: "#7aa2f7",
  matchOverviewRuler: "#7aa2f7",
  activeMatchBackground: "#7aa2f7",
  activeMatchColorOverviewRuler: "#ffcc00",
};
const ignore = () => {};
const utf8 = new TextEncoder();

export class PaneSession {
  private current: number | null = null;
  private spawned: number | null = null;
  private disposed = false;
  private events: SessionEvents | null = null;
  private readonly listeners: IDisposable[] = [];
  private selectionTime = 0;
  /** Typed before the spawn reply: sent in order once the session exists; null from then on. */
  private early: string[] | null = [];
  private request: SessionStart | null = null;
  private logName = "";
  private stopListening: (() => void)[] = [];
  private marks: CommandMarks | null = null;
  private shell: ShellIntegration | null = null;
  private lent: LentSize | null = null;
  /** Following the folder of a shell that reports none: a question out, output since it left, the folder last told. */
  private readonly folderWatch = { asking: false, again: false, told: "" };
  /** Told whenever a size is lent to a phone or taken back. */
  onLentChange: ((size: LentSize | null) => void) | null = null;

  constructor(
    private readonly emulator: Emulator,
    private readonly port: PtyPort,
    private readonly callbacks: () => SessionCallbacks,
    private readonly records?: SessionRecords,
    /** Removes the input method's duplicate commits from what is typed; a paste is never altered. */
    private readonly inputFilter?: InputFilter,
  ) {}

  /** The live session's id; null before the spawn reply and after the session ended. */
  ptyId(): number | null {
    return this.current;
  }

  /** The pane's profile changed: its session's later output goes to that profile's log. */
  setLogName(name: string): void {
    if (name === this.logName) return;
    this.logName = name;
    if (this.current !== null) this.port.setLogName(this.current, name).catch(ignore);
  }

  /** The size lent to a phone; null while the terminal fits its pane. */
  sizeOverride(): LentSize | null {
    return this.lent;
  }

  /** While a size is lent the terminal keeps it and its session is not resized from here. */
  setSizeOverride(size: LentSize | null): void {
    if (this.disposed) return;
    this.lent = size ? { cols: size.cols, rows: size.rows } : null;
    this.onLentChange?.(this.lent);
    if (this.lent) this.emulator.term.resize(this.lent.cols, this.lent.rows);
    else fitToElement(this.emulator);
  }

  send(text: string): void {
    if (this.early) this.early.push(text);
    else if (this.current !== null) this.port.write(this.current, utf8.encode(text)).catch(ignore);
  }

  /** Every paste into this terminal comes here, whichever way the user pasted. */
  paste(text: string): void {
    this.typeAsPaste(pasteSafe(text));
  }

  private typeAsPaste(text: string): void {
    this.inputFilter?.paste();
    this.emulator.term.paste(text);
  }

  async start(request: SessionStart): Promise<void> {
    const { term } = this.emulator;
    // Keys count from the start: what is typed while the shell starts is sent once it exists.
    this.listeners.push(
      term.onData((text) => {
        if (this.early === null && this.current === null) return; // typing after the end goes nowhere
        if (this.emulator.earlier.answering()) return;
        this.send(this.inputFilter ? this.inputFilter.process(text) : text);
        this.callbacks().onUserInput?.();
      }),
      // From the spawn's reply on; a size change before it is sent once the session exists.
      term.onResize(({ rows, cols }) => {
        if (this.current !== null && !this.lent) this.port.resize(this.current, rows, cols).catch(ignore);
      }),
    );
    // Listening starts before the spawn, so output printed before the reply is not lost.
    const events = await SessionEvents.open(this.port);
    if (this.disposed) return events.close();
    this.events = events;

    const logName = (this.logName = request.logName ?? "");
    let reply;
    const asked = { rows: term.rows, cols: term.cols };
    try {
      reply = await this.port.spawn({ ...asked, ...request });
    } catch (reason) {
      this.early = null;
      this.closeEvents(); // nothing is retried
      if (!this.disposed) this.emulator.write(failedLine(String(reason)));
      return;
    }
    if (this.disposed) {
      this.port.kill(reply.id).catch(ignore);
      return;
    }
    this.current = this.spawned = reply.id;
    // A resize or a profile switch while the spawn was on its way had no session to go to.
    if (term.rows !== asked.rows || term.cols !== asked.cols) this.port.resize(reply.id, term.rows, term.cols).catch(ignore);
    if (this.logName !== logName) this.port.setLogName(reply.id, this.logName).catch(ignore);
    const early = this.early ?? [];
    this.early = null;
    for (const text of early) this.send(text);
    if (typeof reply.note === "string" && reply.note) this.emulator.write(noteLine(reply.note));
    if (reply.resumed && reply.replay) this.emulator.earlier.write(base64ToBytes(reply.replay));
    // Output heard meanwhile is held by the events until they are bound below.
    await this.records?.started(reply.resumed);
    if (this.disposed) return;
    if (reply.shell) this.callbacks().onShell?.(reply.shell);
    if (reply.cwd) {
      this.folderWatch.told = reply.cwd;
      this.callbacks().onCwd(reply.cwd);
    }
    this.listen();
    events.bind(reply.id, this.sink(reply.id));
    this.request = request;
    const stops = await Promise.all([
      this.port.listen(RECONNECTED_EVENT, () => void this.resume()),
      this.port.listen<LogFailedPayload>(LOG_FAILED_EVENT, (payload) => {
        if (payload?.id === this.spawned && typeof payload.message === "string") this.records?.logFailed(payload.message);
      }),
    ]);
    if (this.disposed) stops.forEach((stop) => stop());
    else this.stopListening = stops;
    this.callbacks().onControllerChange(this.controller());
  }

  private sink(id: number): SessionEventSink {
    return {
      output: (bytes) => {
        // Acknowledged once parsed: the core sends only as much as the terminal keeps up with.
        this.emulator.write(bytes, () => this.port.ack(id, bytes.length));
        this.callbacks().onOutput?.();
        this.followFolder(id);
      },
      exit: () => {
        this.current = null;
        this.emulator.term.write(EXITED_LINE);
        this.callbacks().onExit();
      },
    };
  }

  /**
   * The bridge came back after it was cut off: output sent meanwhile may be lost, so the pane takes
   * its session over again and redraws from the session's recent output.
   */
  private async resume(): Promise<void> {
    if (this.disposed || this.current === null || !this.request) return;
    const { term } = this.emulator;
    // From here on the session's output comes only after the take-over's marker.
    this.closeEvents();
    const events = await SessionEvents.open(this.port);
    if (this.disposed) return events.close();
    this.events = events;
    let reply;
    try {
      // A shell started anew starts where the old one was last.
      const cwd = this.shell?.lastFolder() || this.folderWatch.told || this.request.cwd;
      reply = await this.port.spawn({ rows: term.rows, cols: term.cols, ...this.request, cwd, logName: this.logName });
    } catch {
      if (this.current !== null) events.bind(this.current, this.sink(this.current));
      return; // the next reconnection tries again
    }
    if (this.disposed || this.current === null) {
      if (reply.id !== this.current) this.port.kill(reply.id).catch(ignore);
      return;
    }
    if (reply.resumed) {
      // A full reset in line with what the terminal has still to parse, then the recent output.
      term.write("\x1bc");
      if (reply.replay) this.emulator.earlier.write(base64ToBytes(reply.replay));
    }
    if (reply.id !== this.current) {
      // The session did not outlast the cut: the pane goes on with the new shell.
      this.current = this.spawned = reply.id;
      this.callbacks().onControllerChange(this.controller());
    }
    events.bind(reply.id, this.sink(reply.id));
  }

  /**
   * A shell that reports no folder (sh, fish, a program as the shell) is followed through the
   * folder its process is in, asked after its output, since a change of folder ends at a prompt.
   * One question at a time: output meanwhile asks once more when the answer is in.
   */
  private followFolder(id: number): void {
    const watch = this.folderWatch;
    if (this.shell?.lastFolder()) return;
    if (watch.asking) {
      watch.again = true;
      return;
    }
    watch.asking = true;
    watch.again = false;
    const answered = (folder: string) => {
      watch.asking = false;
      if (this.disposed || this.current !== id || this.shell?.lastFolder()) return;
      if (folder && folder !== watch.told) {
        watch.told = folder;
        this.callbacks().onCwd(folder);
      }
      if (watch.again) this.followFolder(id);
    };
    this.port.folder(id).then(answered, () => answered(""));
  }

  dispose(): void {
    this.disposed = true;
    for (const stop of this.stopListening.splice(0)) stop();
    this.callbacks().onControllerChange(null);
    this.closeEvents();
    for (const listener of this.listeners.splice(0)) listener.dispose();
    if (this.current !== null) this.port.kill(this.current).catch(ignore);
    // Last, so the final snapshot is taken once the session is gone and before the emulator is.
    this.records?.stop();
  }

  private closeEvents(): void {
    this.events?.close();
    this.events = null;
  }

  private listen(): void {
    const { term, search } = this.emulator;
    this.marks = new CommandMarks(term, systemClipboard());
    this.shell = installShellIntegration(term, this.marks, this.callbacks);
    this.listeners.push(
      term.onBell(() => this.callbacks().onBell?.()),
      installNotifyOsc(term, (signal) => this.callbacks().onNotifySignal?.(signal)),
      term.onTitleChange((title) => this.callbacks().onTitle(title)),
      term.onSelectionChange(() => {
        if (term.hasSelection()) this.selectionTime = Date.now();
      }),
      search.onDidChangeResults(({ resultIndex, resultCount }) =>
        this.callbacks().onSearchResults?.(resultIndex, resultCount),
      ),
      this.shell,
    );
  }

  private controller(): TerminalController {
    const { term, search, serializer } = this.emulator;
    const spawned = this.spawned!;
    const marks = this.marks!;
    return {
      write: (text) => void this.port.write(spawned, utf8.encode(text)).catch(ignore),
      paste: (text) => this.paste(text),
      insert: (text) => this.typeAsPaste(insertedText(text, term.modes.bracketedPasteMode)),
      getSelection: () => term.getSelection(),
      selectAll: () => term.selectAll(),
      selectedAt: () => this.selectionTime,
      jumpToMark: (step) => marks.jumpToMark(step),
      copyLastOutput: () => marks.copyLastOutput(),
      getLastOutput: () => marks.getLastOutput(),
      searchNext: (query) => void search.findNext(query, { decorations: SEARCH_DECORATIONS }),
      searchPrev: (query) => void search.findPrevious(query, { decorations: SEARCH_DECORATIONS }),
      clearSearch: () => search.clearDecorations(),
      clear: () => term.clear(),
      focus: () => term.focus(),
      echoLocal: (text) => term.write(text),
      serialize: (scrollback = 300) => serializer.serialize({ scrollback }),
      getScreenLines: () => {
        const buffer = term.buffer.active;
        return Array.from({ length: term.rows }, (_, row) => buffer.getLine(buffer.baseY + row)?.translateToString(true) ?? "");
      },
      ptyId: () => this.current,
      setSizeOverride: (size) => this.setSizeOverride(size),
    };
  }
}
