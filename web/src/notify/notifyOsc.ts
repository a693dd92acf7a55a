// Programs announce themselves with OSC 777 "notify;title;body": every such sequence is the pane's.
import type { IDisposable, Terminal } from "@xterm/xterm";
import { parseNotifyPayload, type NotifySignal } from "./signal";

export function installNotifyOsc(term: Terminal, onSignal: (signal: NotifySignal) => void): IDisposable {
  return term.parser.registerOscHandler(777, (payload) => {
    const signal = parseNotifyPayload(payload);
    if (signal) onSignal(signal);
    return true;
  });
}
