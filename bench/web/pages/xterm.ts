// xterm.js alone: the same bytes a pane gets for the command, written from memory with xterm.js's
// own flow control (at most 1 MiB written and not yet parsed), then the marker.
import { openTerminal } from "./benchTerminal";

declare global {
  interface Window {
    __xterm: { rows: number; cols: number; bytes: number; run(marker: string): Promise<void> };
  }
}

const CHUNK = 64 * 1024;
const IN_FLIGHT = 16;

const { term, write } = openTerminal();
const data = new Uint8Array(await (await fetch("/data")).arrayBuffer());

function run(marker: string): Promise<void> {
  return new Promise((resolve) => {
    let at = 0;
    let unparsed = 0;
    const pump = () => {
      while (at < data.length && unparsed < IN_FLIGHT) {
        const chunk = data.subarray(at, at + CHUNK);
        at += chunk.length;
        unparsed++;
        write(chunk, () => {
          unparsed--;
          pump();
        });
      }
      if (at === data.length && unparsed === 0) {
        at++;
        write(`${marker}\r\n`, resolve);
      }
    };
    pump();
  });
}

window.__xterm = { rows: term.rows, cols: term.cols, bytes: data.length, run };
