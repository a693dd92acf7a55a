// Command marks: where each prompt and command began and ended, a bar at each finished command's
// prompt, and the output of the last command.
import type { IMarker, Terminal } from "@xterm/xterm";
import { L } from "../i18n/language";
import { bindingHint, loadKeybindings, withKeyMarks } from "../workspace/keybindings";
import type { ClipboardText } from "./clipboardText";
import "../styles/marks.css";

/** The output of one command: from its start marker's line to the line before its end marker's. */
interface Region {
  start: IMarker;
  end: IMarker;
}

export interface CommandEnd {
  /** The command's output, trimmed; "" without one. */
  output: string;
  /** Prompt, command line and output, trimmed; "" when a part of it is gone. */
  failedText: string;
}

const OK_COLOR = "#34c759";
const ERROR_COLOR = "#ff3b30";
const ignore = () => {};
const live = (marker: IMarker | null | undefined): marker is IMarker => !!marker && !marker.isDisposed && marker.line >= 0;

export class CommandMarks {
  private prompts: IMarker[] = [];
  private pendingPrompt: IMarker | null = null;
  private pendingStart: IMarker | null = null;
  private lastRegion: Region | null = null;

  constructor(
    private readonly term: Terminal,
    private readonly clipboard: ClipboardText,
  ) {}

  promptStart(): void {
    const marker = this.term.registerMarker(0);
    if (!marker) return;
    this.prompts.push(marker);
    marker.onDispose(() => (this.prompts = this.prompts.filter((m) => m !== marker)));
    this.pendingPrompt = marker;
  }

  commandStart(): void {
    this.pendingStart = this.term.registerMarker(0) ?? null;
  }

  commandEnd(exitCode: number): CommandEnd {
    const end = this.term.registerMarker(0);
    const start = this.pendingStart;
    const region = end && live(start) ? { start, end } : null;
    if (region) this.lastRegion = region;
    const prompt = this.pendingPrompt;
    this.pendingStart = this.pendingPrompt = null;
    if (live(prompt)) this.decorate(prompt, exitCode, region);

    const from = live(prompt) ? prompt : region?.start;
    const to = region?.end ?? end;
    const failedText = live(from) && live(to) ? this.linesText(from.line, to.line).trim() : "";
    return { output: this.regionText(region).trim(), failedText };
  }

  /** Scrolls so the previous (negative step) or next prompt is the first visible line. */
  jumpToMark(step: number): void {
    const lines = this.prompts.filter(live).map((m) => m.line).sort((a, b) => a - b);
    const top = this.term.buffer.active.viewportY;
    const target = step < 0 ? lines.filter((line) => line < top).at(-1) : lines.find((line) => line > top);
    if (target !== undefined) this.term.scrollToLine(target);
  }

  copyLastOutput(): void {
    this.copyRegion(this.lastRegion);
  }

  getLastOutput(): string {
    return this.regionText(this.lastRegion);
  }

  private decorate(prompt: IMarker, exitCode: number, region: Region | null): void {
    const color = exitCode === 0 ? OK_COLOR : ERROR_COLOR;
    const decoration = this.term.registerDecoration({ marker: prompt, overviewRulerOptions: { color, position: "right" } });
    decoration?.onRender((element) => {
      element.classList.add("ormavel-mark", exitCode === 0 ? "ormavel-mark-ok" : "ormavel-mark-err");
      if (!region || element.dataset.ormavelClickable === "1") return;
      element.dataset.ormavelClickable = "1";
      element.classList.add("ormavel-mark-clickable");
      element.title = withKeyMarks(
        L("コマンド出力をコピー（⌘⇧C）", "Copy command output (⌘⇧C)"),
        [["⌘⇧C", "copy_output"]],
        (action) => bindingHint(loadKeybindings(), action),
        L("なし", "None"),
      );
      element.addEventListener("mousedown", (event) => {
        event.preventDefault();
        event.stopPropagation();
        this.copyRegion(region);
      });
    });
  }

  /** Selects the region's lines, which stay selected, and puts the selected text on the clipboard. */
  private copyRegion(region: Region | null): void {
    if (!region || !this.regionText(region)) return;
    this.term.selectLines(region.start.line, region.end.line - 1);
    const text = this.term.getSelection();
    if (text) this.clipboard.write(text).catch(ignore);
  }

  private regionText(region: Region | null): string {
    if (!region || !live(region.start) || !live(region.end)) return "";
    return this.linesText(region.start.line, region.end.line);
  }

  /** Lines from `from` up to the line before `to`, trailing blanks removed. */
  private linesText(from: number, to: number): string {
    const buffer = this.term.buffer.active;
    const lines: string[] = [];
    for (let line = from; line < to; line++) lines.push((buffer.getLine(line)?.translateToString(true) ?? "").replace(/ +$/, ""));
    return lines.join("\n");
  }
}
