export interface FakeReply {
  path?: string;
  status?: number;
  headers?: Record<string, string>;
  body?: string;
  bodyBase64?: string;
  shape?: "proxy" | "claude" | "ollama" | "ollama_stream" | "claude_stream";
  text?: string;
  delivery?: "length" | "chunked" | "slow" | "breakoff" | "hang" | "close";
  pieces?: number;
  delayMs?: number;
}
export interface FakeRequest {
  method: string;
  path: string;
  headers: [string, string][];
  body: string;
  bodyBase64: string;
}
export interface FakeAiServer {
  port: number;
  url: string;
  script(reply: FakeReply): void;
  setText(value: string): void;
  requests(): FakeRequest[];
  clear(): void;
  close(): Promise<void>;
}
export function startFakeAiServer(): Promise<FakeAiServer>;
export function shapedBody(shape: NonNullable<FakeReply["shape"]>, text: string): string;
