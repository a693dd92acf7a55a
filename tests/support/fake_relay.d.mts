// Types of fake_relay.mjs for the TypeScript tests that import it.
export interface FakeRelayState {
  attempts: { at: number; path: string; sni: string | null }[];
  hostOpens: { room: string; key: string }[];
  hostCloses: { room: string; code: number }[];
  pings: number;
  fromHost: (string | { binary: string })[];
  openHosts: number;
  now: number;
}
export interface FakeRelay {
  port: number;
  ca: string | null;
  url: string;
  phoneUrl(room: string): string;
  setMode(mode: "normal" | "refuse" | "stall" | "nopong"): void;
  sendToHost(frame: string): void;
  drop(): void;
  freeze(): void;
  thaw(): void;
  state(): FakeRelayState;
  clear(): void;
  close(): Promise<void>;
}
export function startFakeRelay(options?: { tls?: boolean }): Promise<FakeRelay>;
