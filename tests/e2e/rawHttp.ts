// Plain HTTP requests to the program, for what a browser would not send: paths exactly as written,
// upgrade requests with any token and Origin, and a bridge client that can stop reading.
import { randomBytes } from "node:crypto";
import http from "node:http";
import type { Duplex } from "node:stream";
import type { RunningApp } from "./harness";

export interface Answer {
  status: number;
  /** The server switched protocols; `socket` is then the open connection. */
  upgraded: boolean;
  type: string;
  body: string;
  socket?: Duplex;
}

/** One request; the path goes out exactly as written (no client-side normalising). */
export function request(
  app: RunningApp,
  path: string,
  options: { method?: string; headers?: http.OutgoingHttpHeaders; keepUpgraded?: boolean } = {},
): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port: app.port, path, method: options.method ?? "GET", headers: options.headers });
    req.on("upgrade", (res, socket) => {
      if (!options.keepUpgraded) socket.destroy();
      resolve({ status: res.statusCode ?? 0, upgraded: true, type: "", body: "", socket });
    });
    req.on("response", (res) => {
      let body = "";
      res.setEncoding("utf8");
      res.on("data", (chunk: string) => (body += chunk));
      res.on("end", () =>
        resolve({ status: res.statusCode ?? 0, upgraded: false, type: String(res.headers["content-type"]), body }),
      );
    });
    req.on("error", reject);
    req.end();
  });
}

/** A WebSocket opening request for `path` with the given Origin (none when undefined). */
export function upgrade(app: RunningApp, path: string, origin: string | undefined, keepUpgraded = false) {
  const headers: http.OutgoingHttpHeaders = {
    Connection: "Upgrade",
    Upgrade: "websocket",
    "Sec-WebSocket-Version": "13",
    "Sec-WebSocket-Key": randomBytes(16).toString("base64"),
  };
  if (origin !== undefined) headers.Origin = origin;
  return request(app, path, { headers, keepUpgraded });
}

/** One client-to-server text frame: masked, as a client must (the zero mask leaves the bytes as they are),
 * with the shortest length encoding, as the protocol demands. */
export function clientTextFrame(text: string): Buffer {
  const payload = Buffer.from(text, "utf8");
  let length: Buffer;
  if (payload.length < 126) {
    length = Buffer.from([0x80 | payload.length]);
  } else if (payload.length < 0x10000) {
    length = Buffer.alloc(3);
    length[0] = 0x80 | 126;
    length.writeUInt16BE(payload.length, 1);
  } else {
    length = Buffer.alloc(9);
    length[0] = 0x80 | 127;
    length.writeBigUInt64BE(BigInt(payload.length), 1);
  }
  return Buffer.concat([Buffer.from([0x81]), length, Buffer.alloc(4), payload]);
}
