// Thin wrappers over the session commands; bytes cross as standard padded base64.
import { ackOutput, invoke, listen, pageId } from "../bridge";

export interface SpawnResult {
  id: number;
  cwd: string;
  resumed: boolean;
  replay: string;
  /** Said about how the session was opened (a daemon that could not host it, say); absent or "" when nothing. */
  note?: string;
  /** The shell's name ("bash"); absent or "" when unknown. */
  shell?: string;
}

export interface SpawnRequest {
  rows: number;
  cols: number;
  cwd?: string;
  termSessionId?: string;
  persistent?: boolean;
  /** The profile whose log the session's output goes to; absent or "": no log. */
  logName?: string;
}

/** {id, message}: the native side could not write the session's log. */
export const LOG_FAILED_EVENT = "termlog://failed";

/** One character per byte, then the standard encoder. */
export function bytesToBase64(bytes: Uint8Array): string {
  let text = "";
  const CHUNK = 0x8000; // keeps the argument list of fromCharCode small
  for (let i = 0; i < bytes.length; i += CHUNK) text += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(text);
}

const nativeFromBase64 = (Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array }).fromBase64;

/** The engine's own decoder where it has one; a loop over atob's text only where it has not. */
export function base64ToBytes(text: string): Uint8Array {
  if (nativeFromBase64) return nativeFromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** Sent untrimmed when it holds anything but blanks, else null. */
const textOrNull = (text: string | undefined) => (text && text.trim() ? text : null);

/** What a pane needs of the native session layer; the page's bridge by default. */
export interface PtyPort {
  spawn(request: SpawnRequest): Promise<SpawnResult>;
  write(id: number, bytes: Uint8Array): Promise<unknown>;
  resize(id: number, rows: number, cols: number): Promise<unknown>;
  kill(id: number): Promise<unknown>;
  /** The profile whose log takes the session's output from now on (a profile switch). */
  setLogName(id: number, name: string): Promise<unknown>;
  /** The working folder of the session's shell as the system sees it; "" when unknown. */
  folder(id: number): Promise<string>;
  /** This many more bytes of the session's output have been parsed; no answer. */
  ack(id: number, bytes: number): void;
  listen<T>(event: string, handler: (payload: T) => void): Promise<() => void>;
}

export const bridgePtyPort: PtyPort = {
  spawn: ({ rows, cols, cwd, termSessionId, persistent, logName }) =>
    invoke<SpawnResult>("pty_spawn", {
      rows,
      cols,
      cwd: textOrNull(cwd),
      termSessionId: textOrNull(termSessionId),
      persistent: persistent ?? false,
      page: pageId(),
      logName: logName ?? null,
    }),
  write: (id, bytes) => invoke("pty_write", { id, data: bytesToBase64(bytes) }),
  resize: (id, rows, cols) => invoke("pty_resize", { id, rows, cols }),
  kill: (id) => invoke("pty_kill", { id }),
  setLogName: (id, name) => invoke("pty_set_log_name", { id, name }),
  folder: (id) => invoke<string>("pty_folder", { id }),
  ack: ackOutput,
  listen,
};
