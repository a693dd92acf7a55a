// A stand-in for the speech models' download host on 127.0.0.1. It serves model files made on
// the spot under /resolve/main/NAME: "lmgg", a header of zeros (whisper.cpp refuses it cleanly,
// finding no tensor it knows) or, asked for "aborting", one of 0x7f bytes that makes whisper.cpp
// abort its process, then deterministic bytes. It
// honours "Range: bytes=N-" with a fitting 206 and records every request (path and Range).
// Scripted deliveries are used in turn, one per request, before it goes back to "whole":
//   whole       the file (or the asked-for rest), with Content-Length
//   chunked     the same without a length, in pieces
//   redirect    302 to /files/NAME (an absolute address), which answers "whole"
//   notfound    404
//   truncate    announces the whole file, sends half of what it would, then cuts the connection
//   ignorerange 200 with the whole file even when a range was asked for
//   badrange    206 whose Content-Range starts at 0 whatever was asked for
//   corrupt     the file with one byte changed in the middle
//   stall       sends half of what it would, then nothing until the connection closes
//   huge        announces 1 TB, sends the file's first bytes, then nothing
//   slow        the file in 10 pieces, 100 ms apart
//
// Use it from Node with startFakeModelServer(), or as a child process: it prints {"port":N} and
// answers one JSON line for each JSON line on standard input: {"op":"model","name","size","header"?} →
// {"url","size","sha256"}; {"op":"script","deliveries":[...]}; {"op":"requests"} →
// {"requests":[{"path","range"}]}; {"op":"clear"}. It ends when standard input closes.
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { isMainModule, serveCommands } from "./command_loop.mjs";
import { listenOnLoopback } from "./loopback_listen.mjs";

export function modelBytes(name, size, header = "refused") {
  const out = Buffer.alloc(size);
  let filled = 0;
  for (let i = 0; filled < size; ++i) {
    const block = createHash("sha256").update(`${name}:${i}`).digest();
    filled += block.copy(out, filled);
  }
  out.write("lmgg", 0, "latin1");
  if (header === "aborting") out.fill(0x7f, 4, Math.min(size, 4100));
  else out.fill(0, 4, Math.min(size, 256));
  return out;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startFakeModelServer() {
  const models = new Map();
  const requests = [];
  const deliveries = [];
  const hanging = new Set();

  async function answer(request, response) {
    const url = new URL(request.url ?? "/", "http://fake");
    const name = url.pathname.split("/").pop();
    const range = request.headers.range ?? null;
    requests.push({ path: url.pathname, range });
    const file = models.get(name);
    let delivery = url.pathname.startsWith("/files/") ? "whole" : (deliveries.shift() ?? "whole");
    if (!file || delivery === "notfound") {
      response.writeHead(404, { "content-type": "text/plain" });
      return response.end("not found");
    }
    if (delivery === "redirect") {
      response.writeHead(302, { location: `http://127.0.0.1:${server.address().port}/files/${name}` });
      return response.end();
    }
    let bytes = file;
    if (delivery === "corrupt") {
      bytes = Buffer.from(file);
      bytes[bytes.length >> 1] ^= 0xff;
    }
    const asked = /^bytes=(\d+)-$/.exec(range ?? "");
    const from = asked ? Number(asked[1]) : 0;
    if (delivery === "huge") {
      response.writeHead(200, { "content-length": String(1 << 30) + "000" });
      response.write(bytes.subarray(0, 1024));
      hanging.add(response);
      return;
    }
    if (from > 0 && from < bytes.length && delivery !== "ignorerange") {
      const start = delivery === "badrange" ? 0 : from;
      response.statusCode = 206;
      response.setHeader("content-range", `bytes ${start}-${bytes.length - 1}/${bytes.length}`);
      bytes = bytes.subarray(start);
    } else {
      response.statusCode = 200;
    }
    response.setHeader("content-type", "application/octet-stream");
    if (delivery === "chunked" || delivery === "slow") {
      const size = Math.ceil(bytes.length / 10);
      for (let i = 0; i < bytes.length; i += size) {
        response.write(bytes.subarray(i, i + size));
        if (delivery === "slow") await pause(100);
      }
      return response.end();
    }
    response.setHeader("content-length", String(bytes.length));
    if (delivery === "truncate" || delivery === "stall") {
      response.write(bytes.subarray(0, bytes.length >> 1));
      if (delivery === "stall") return void hanging.add(response);
      await pause(50);
      return request.socket.destroy();
    }
    response.end(bytes);
  }

  const server = createServer((request, response) => {
    answer(request, response).catch(() => request.socket.destroy());
  });
  const listening = await listenOnLoopback(server);
  const port = listening.port;
  return {
    port,
    /** Serves a model file of that size under /resolve/main/NAME. */
    model(name, size, header) {
      const bytes = modelBytes(name, size, header);
      models.set(name, bytes);
      return { url: `http://127.0.0.1:${port}/resolve/main/${name}`, size, sha256: createHash("sha256").update(bytes).digest("hex") };
    },
    /** Deliveries for the next requests, in order. */
    script(list) { deliveries.push(...list); },
    requests() { return requests.slice(); },
    clear() { requests.length = 0; deliveries.length = 0; },
    close() {
      hanging.clear();
      return listening.close();
    },
  };
}

async function main() {
  const fake = await startFakeModelServer();
  await serveCommands(fake, { port: fake.port }, (command) => {
    if (command.op === "model") return fake.model(command.name, command.size, command.header);
    if (command.op === "script") fake.script(command.deliveries);
    else if (command.op === "requests") return { requests: fake.requests() };
    else if (command.op === "clear") fake.clear();
  });
}

if (isMainModule(import.meta.url)) main();
