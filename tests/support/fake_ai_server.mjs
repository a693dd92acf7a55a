// A scripted stand-in for the AI services on 127.0.0.1: the hosted service (/v1/chat), the
// Anthropic Messages API (/v1/messages) and Ollama (/api/chat, /api/generate, /api/tags, /).
// It records every request (method, path, headers in order, body bytes) and answers each with
// the next scripted reply for its path, else the service's usual shape around the reply text.
//
// Use it from Node by importing startFakeAiServer(), or as a child process: it prints
// {"port":N} and then answers one JSON line on standard output for each JSON line of commands
// on standard input ({"op":"script","reply":{...}}, {"op":"text","text":"..."},
// {"op":"requests"}, {"op":"clear"}); it ends when standard input closes.
//
// A reply: {path?, status?, headers?, body? | bodyBase64? | shape?+text?, delivery?, pieces?, delayMs?}
//   shape: "proxy", "claude", "ollama", "ollama_stream" (NDJSON), "claude_stream" (server-sent events)
//   delivery: "length" (default, with Content-Length), "chunked", "slow" (pieces with pauses),
//             "breakoff" (announces more than it sends, then closes), "hang" (never answers),
//             "close" (closes the connection before any answer)
import { createServer } from "node:http";
import { isMainModule, serveCommands } from "./command_loop.mjs";
import { listenOnLoopback } from "./loopback_listen.mjs";

const DEFAULT_TEXT = '{"command":"echo fake-ai","explanation":"fake"}';

export function shapedBody(shape, text) {
  switch (shape) {
    case "proxy":
      return JSON.stringify({ content: text });
    case "claude":
      return JSON.stringify({
        id: "msg_fake", type: "message", role: "assistant", model: "fake",
        content: [{ type: "text", text }], stop_reason: "end_turn",
        usage: { input_tokens: 1, output_tokens: 1 },
      });
    case "ollama":
      return JSON.stringify({
        model: "fake", created_at: "2026-01-01T00:00:00Z",
        message: { role: "assistant", content: text }, done_reason: "stop", done: true,
      });
    case "ollama_stream": {
      const lines = [...text].map((ch) => ({ model: "fake", message: { role: "assistant", content: ch }, done: false }));
      lines.push({ model: "fake", message: { role: "assistant", content: "" }, done: true });
      return lines.map((l) => JSON.stringify(l) + "\n").join("");
    }
    case "claude_stream":
      return [
        `event: message_start\ndata: {"type":"message_start","message":{"id":"msg_fake","content":[]}}\n\n`,
        `event: content_block_delta\ndata: ${JSON.stringify({ type: "content_block_delta", index: 0, delta: { type: "text_delta", text } })}\n\n`,
        `event: message_stop\ndata: {"type":"message_stop"}\n\n`,
      ].join("");
    default:
      throw new Error(`unknown shape ${shape}`);
  }
}

function usualReply(path, text) {
  if (path.endsWith("/v1/chat")) return { body: shapedBody("proxy", text) };
  if (path.endsWith("/v1/messages")) return { body: shapedBody("claude", text) };
  if (path.endsWith("/api/chat")) return { body: shapedBody("ollama", text) };
  if (path.endsWith("/api/generate"))
    return { body: JSON.stringify({ model: "fake", response: "", done: true, done_reason: "load" }) };
  if (path.endsWith("/api/tags")) return { body: JSON.stringify({ models: [] }) };
  if (path === "/") return { body: "Ollama is running", headers: { "content-type": "text/plain" } };
  return { status: 404, body: "404 page not found", headers: { "content-type": "text/plain" } };
}

function bodyBytes(reply) {
  if (reply.bodyBase64 !== undefined) return Buffer.from(reply.bodyBase64, "base64");
  if (reply.shape) return Buffer.from(shapedBody(reply.shape, reply.text ?? DEFAULT_TEXT));
  return Buffer.from(reply.body ?? "");
}

function piecesOf(bytes, count) {
  const n = Math.max(1, Math.min(count ?? 4, bytes.length || 1));
  const size = Math.ceil(bytes.length / n) || 1;
  const out = [];
  for (let i = 0; i < bytes.length; i += size) out.push(bytes.subarray(i, i + size));
  return out.length ? out : [bytes];
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function answer(reply, request, response) {
  const delivery = reply.delivery ?? "length";
  if (delivery === "hang") return;
  if (delivery === "close") return request.socket.destroy();
  const bytes = bodyBytes(reply);
  const headers = { "content-type": "application/json; charset=utf-8", ...(reply.headers ?? {}) };
  const status = reply.status ?? 200;
  if (delivery === "length") {
    response.writeHead(status, { ...headers, "content-length": bytes.length });
    return response.end(bytes);
  }
  if (delivery === "breakoff") {
    response.writeHead(status, { ...headers, "content-length": bytes.length + 100 });
    response.write(bytes);
    await pause(reply.delayMs ?? 50);
    return request.socket.destroy();
  }
  // chunked and slow: no length, the body in pieces (slow pauses between them)
  response.writeHead(status, headers);
  for (const piece of piecesOf(bytes, reply.pieces)) {
    response.write(piece);
    if (delivery === "slow") await pause(reply.delayMs ?? 100);
  }
  response.end();
}

export async function startFakeAiServer() {
  const requests = [];
  const scripted = [];
  let text = DEFAULT_TEXT;

  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (c) => chunks.push(c));
    request.on("end", () => {
      const body = Buffer.concat(chunks);
      const path = new URL(request.url ?? "/", "http://fake").pathname;
      const headers = [];
      for (let i = 0; i < request.rawHeaders.length; i += 2) headers.push([request.rawHeaders[i], request.rawHeaders[i + 1]]);
      requests.push({ method: request.method, path, headers, body: body.toString("utf8"), bodyBase64: body.toString("base64") });
      const index = scripted.findIndex((r) => !r.path || r.path === path);
      const reply = index >= 0 ? scripted.splice(index, 1)[0] : usualReply(path, text);
      answer(reply, request, response).catch(() => request.socket.destroy());
    });
  });
  const listening = await listenOnLoopback(server);
  const port = listening.port;
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    /** Queues a reply for the next request on its path (any path when it names none). */
    script(reply) { scripted.push(reply); },
    /** The text that the usual replies carry. */
    setText(value) { text = value; },
    requests() { return requests.slice(); },
    clear() { requests.length = 0; scripted.length = 0; text = DEFAULT_TEXT; },
    close() {
      return listening.close();
    },
  };
}

async function main() {
  const fake = await startFakeAiServer();
  await serveCommands(fake, { port: fake.port }, (command) => {
    if (command.op === "script") fake.script(command.reply);
    else if (command.op === "text") fake.setText(command.text);
    else if (command.op === "clear") fake.clear();
    else if (command.op === "requests") return { requests: fake.requests() };
  });
}

if (isMainModule(import.meta.url)) main();
