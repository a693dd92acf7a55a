export type ModelDelivery =
  | "whole" | "chunked" | "redirect" | "notfound" | "truncate" | "ignorerange" | "badrange" | "corrupt" | "stall"
  | "huge" | "slow";
export interface ServedModel {
  url: string;
  size: number;
  sha256: string;
}
/** "refused": whisper.cpp turns the file down; "aborting": it ends its process on it. */
export type ModelHeader = "refused" | "aborting";
export interface FakeModelServer {
  port: number;
  /** Serves a model file of that size under /resolve/main/NAME; its address, size and hash. */
  model(name: string, size: number, header?: ModelHeader): ServedModel;
  script(deliveries: ModelDelivery[]): void;
  requests(): { path: string; range: string | null }[];
  clear(): void;
  close(): Promise<void>;
}
export function startFakeModelServer(): Promise<FakeModelServer>;
export function modelBytes(name: string, size: number, header?: ModelHeader): Buffer;
