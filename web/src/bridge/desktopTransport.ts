import type { EventSink, Transport } from "./transport";

/** The WebKit script message handler with reply that the desktop host registers as "ormavel". */
export interface DesktopMessageHandler {
  postMessage(message: { cmd: string; args: Record<string, unknown> }): Promise<unknown>;
}

/** The plain script message handler "ormavelAck": [session id, bytes parsed], no answer. */
export interface DesktopAckHandler {
  postMessage(message: [number, number]): void;
}

/** The globals the desktop host provides or calls. */
export interface DesktopGlobals {
  webkit?: { messageHandlers?: { ormavel?: DesktopMessageHandler; ormavelAck?: DesktopAckHandler } };
  __ORMAVEL_LABEL__?: string;
  __ormavelEmit?: EventSink;
}

export function desktopHandler(scope: DesktopGlobals): DesktopMessageHandler | undefined {
  return scope.webkit?.messageHandlers?.ormavel;
}

/** Calls go to the message handler; the host delivers events by calling __ormavelEmit. */
export function desktopTransport(handler: DesktopMessageHandler, deliver: EventSink, scope: DesktopGlobals): Transport {
  scope.__ormavelEmit = deliver;
  return {
    call: (cmd, args) => handler.postMessage({ cmd, args }),
    ack: (id, bytes) => scope.webkit?.messageHandlers?.ormavelAck?.postMessage([id, bytes]),
  };
}
