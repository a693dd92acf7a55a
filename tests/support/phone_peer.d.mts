import type tls from "node:tls";
import type WebSocket from "ws";

export interface Pairing {
  host: string;
  port: number;
  token: string;
  room: string;
  relay: string;
  name: string;
  fp: string;
}
export function parsePairingLink(link: string): Pairing;
export function messageKey(token: string): Buffer;
export function seal(key: Buffer, plaintext: string): string;
export function open(key: Buffer, sealed: string): string | null;
export function certificateFingerprint(socket: tls.TLSSocket): string;
export function pinnedTls(host: string, port: number, fp: string, timeoutMs?: number): Promise<tls.TLSSocket>;

export type PhoneMessage = { type: string; [key: string]: unknown };
export class PhonePeer {
  constructor(ws: WebSocket, key: Buffer);
  readonly ws: WebSocket;
  readonly seen: PhoneMessage[];
  readonly closed: Promise<number>;
  closeCode: number | null;
  send(message: object): void;
  next(predicate?: (m: PhoneMessage) => boolean, timeoutMs?: number): Promise<PhoneMessage>;
  close(): Promise<number>;
}
export function connectPhone(link: string | Pairing, options?: { timeoutMs?: number }): Promise<PhonePeer>;
export function connectPhoneViaRelay(
  link: string | Pairing,
  options?: { relay?: string; ca?: string | Buffer; timeoutMs?: number },
): Promise<PhonePeer>;
export function refusesConnections(host: string, port: number): Promise<boolean>;
