// Types of fake_stock_server.mjs for the TypeScript tests that import it.
export interface FakeStockRequest {
  host: string;
  hostHeader: string;
  path: string;
  query: string;
  authorization: string | null;
}
export interface FakeStockServer {
  port: number;
  ca: string;
  script(reply: Record<string, unknown>): void;
  requests(): FakeStockRequest[];
  clear(): void;
  close(): Promise<void>;
}
export function startFakeStockServer(): Promise<FakeStockServer>;
export function pngOf(width: number, height: number, rgb: [number, number, number]): Buffer;
export const PHOTOS: Record<string, [string | number, number][]>;
