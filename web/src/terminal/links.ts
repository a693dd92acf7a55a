// Clickable text in a terminal: web addresses, file paths, "! " command lines and the links that
// programs send. A click copies; Ctrl+Shift+click (Command-click elsewhere) opens.
import type { IBufferRange, ILink, ILinkProvider, Terminal } from "@xterm/xterm";
import { commandLineAt } from "./linkCommandLines";
import { filePathMatches, fileTarget, hyperlinkTarget, webAddressMatches, type TextMatch } from "./linkMatchers";
import { hideLinkTarget, misleads, showLinkTarget, shownText } from "./linkTarget";
import { bufferRows, cellsOfRange, logicalLine, type RowReader } from "./selectionLines";

export interface LinkActions {
  open(target: string): void;
  /** Asks the user before opening a link whose text shows another address. */
  askToOpen(target: string, shown: string): void;
  /** Copies with the copy chip at the pointer. */
  copy(text: string, event: MouseEvent): void;
  /** The pane's last folder reported by its shell; relative file paths resolve against it. */
  folder(): string | undefined;
}

/** Ctrl+Shift on Linux stands for Command. */
export const opensLink = (event: MouseEvent) => event.ctrlKey && event.shiftKey;

/** The cells of a row's text from `from` to `to` as a link range (1-based, last cell included). */
function rangeOnRow(read: RowReader, y: number, from: number, to: number): IBufferRange | undefined {
  const row = read(y);
  const span = row && from < to ? cellsOfRange(row, from, to) : undefined;
  return span && { start: { x: span.first + 1, y: y + 1 }, end: { x: span.last + 1, y: y + 1 } };
}

type Matcher = (text: string) => TextMatch[];

/** One link per match on the asked row, each carrying the whole match of its logical line. */
function matchProvider(read: RowReader, matcher: Matcher, link: (range: IBufferRange, match: string) => ILink): ILinkProvider {
  return {
    provideLinks(y, callback) {
      const row = y - 1;
      const line = logicalLine(read, row);
      const index = row - line.firstRow;
      const rowStart = line.starts[index];
      if (rowStart === undefined) return callback(undefined);
      const rowEnd = rowStart + line.texts[index].length;
      const links = matcher(line.joined).flatMap((match) => {
        const range = rangeOnRow(read, row, Math.max(match.start, rowStart) - rowStart, Math.min(match.end, rowEnd) - rowStart);
        return range ? [link(range, match.text)] : [];
      });
      callback(links.length ? links : undefined);
    },
  };
}

/** Registers the providers and the handler of programs' links; returns the removal and whether a link is under the pointer. */
export function installLinks(term: Terminal, actions: LinkActions) {
  const read = bufferRows(term);
  let hovered = false;
  const hover = { hover: () => void (hovered = true), leave: () => void (hovered = false) };
  const openOrCopy = (target: string) => (event: MouseEvent, text: string) =>
    opensLink(event) ? actions.open(target) : actions.copy(text, event);

  const commandLines: ILinkProvider = {
    provideLinks(y, callback) {
      const row = y - 1;
      const line = commandLineAt(read, row, term.cols);
      const part = line?.parts.find((p) => p.row === row);
      const range = part && rangeOnRow(read, row, part.from, part.to);
      if (!line || !range) return callback(undefined);
      callback([{ range, text: line.command, activate: (event) => actions.copy(line.command, event), ...hover }]);
    },
  };
  const webAddresses = matchProvider(read, webAddressMatches, (range, text) => ({ range, text, activate: openOrCopy(text), ...hover }));
  const filePaths = matchProvider(read, filePathMatches, (range, text) => ({
    range,
    text,
    activate: (event) => openOrCopy(fileTarget(text, actions.folder()))(event, text),
    ...hover,
  }));
  const registered = [commandLines, webAddresses, filePaths].map((provider) => term.registerLinkProvider(provider));
  term.options.linkHandler = {
    activate: (event, text, range) => {
      const target = hyperlinkTarget(text);
      const shown = shownText(term, range);
      if (opensLink(event) && misleads(shown, target)) actions.askToOpen(target, shown);
      else openOrCopy(target)(event, text);
    },
    allowNonHttpProtocols: false,
    hover: (event, text) => {
      hover.hover();
      showLinkTarget(hyperlinkTarget(text), event);
    },
    leave: () => {
      hover.leave();
      hideLinkTarget();
    },
  };
  return {
    dispose: () => {
      registered.forEach((provider) => provider.dispose());
      term.options.linkHandler = null;
      hideLinkTarget();
    },
    linkUnderPointer: () => hovered,
  };
}

/**
 * A Ctrl+Shift press on a link opens it on release and nothing else: the emulator would otherwise
 * start or extend a selection with Shift held. Its link layer sits on the screen element and has
 * seen the press by then; the selection, on the outer element, does not.
 */
export function keepLinkOpeningFromSelection(term: Terminal, linkUnderPointer: () => boolean): () => void {
  const screen = term.element?.querySelector(".xterm-screen");
  if (!screen) return () => {};
  const press = (event: Event) => {
    if (!(event instanceof MouseEvent) || !opensLink(event) || !linkUnderPointer()) return;
    event.preventDefault();
    event.stopPropagation();
  };
  screen.addEventListener("mousedown", press);
  return () => screen.removeEventListener("mousedown", press);
}
