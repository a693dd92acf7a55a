// A minimal web terminal built the usual way: each WebSocket message from the node-pty server is
// written into xterm.js as it comes, each keystroke goes back as a message.
import { openTerminal } from "./benchTerminal";

declare global {
  interface Window {
    __minimal: { rows: number; cols: number; lost: string };
  }
}

const { term, write } = openTerminal();
window.__minimal = { rows: term.rows, cols: term.cols, lost: "" };
const socket = new WebSocket(`ws://${location.host}/pty?cols=${term.cols}&rows=${term.rows}`);
socket.onmessage = (event: MessageEvent<string>) => {
  try {
    write(event.data);
  } catch (error) {
    // xterm.js drops what is written past its 50 MB of unparsed data.
    window.__minimal.lost ||= String(error);
  }
};
term.onData((data) => socket.send(JSON.stringify({ type: "input", data })));
