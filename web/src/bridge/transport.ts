/** Carries the page's calls to the core. Events come back through the EventSink given at creation. */
export interface Transport {
  /** Settles with the core's value, or rejects with its message string. */
  call(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Tells the core, without an answer, that this many more bytes of a session's output were parsed. */
  ack(id: number, bytes: number): void;
}

/**
 * Receives every event the core sends to this window; true when one of the page's listeners took it,
 * so the desktop host can tell a page that answers from one that cannot yet.
 */
export type EventSink = (event: string, payload: unknown) => boolean;

/** The core's refusals arrive as message strings, whichever transport carried them. */
export function messageOf(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
