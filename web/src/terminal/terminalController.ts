/** How the rest of the page reaches one pane's terminal, once its session exists. */
export interface TerminalController {
  /** Sends text to the session the pane spawned, also after that session has ended. */
  write(text: string): void;
  /** As a paste, without the control characters a paste must not carry. */
  paste(text: string): void;
  /** Types a command in for the user to run: none of its lines runs. */
  insert(text: string): void;
  getSelection(): string;
  selectAll(): void;
  /** When the emulator last gained a selection, in ms; 0 before any. */
  selectedAt(): number;
  /** Scrolls to the previous (negative step) or next prompt. */
  jumpToMark(step: number): void;
  /** The last finished command's output to the clipboard. */
  copyLastOutput(): void;
  getLastOutput(): string;
  searchNext(query: string): void;
  searchPrev(query: string): void;
  clearSearch(): void;
  clear(): void;
  focus(): void;
  /** Shows text without sending it to the session. */
  echoLocal(text: string): void;
  serialize(scrollback?: number): string;
  /** The bottom screen's rows, trailing blanks removed, wherever the user has scrolled. */
  getScreenLines(): string[];
  /** Null once the session has ended. */
  ptyId(): number | null;
  /** Keeps the terminal at a phone's size instead of fitting it to the pane; null takes the size back. */
  setSizeOverride(size: LentSize | null): void;
}

export interface LentSize {
  cols: number;
  rows: number;
}
