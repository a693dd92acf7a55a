// The minimal web terminal's server, built the usual way and only for the browser benchmark (never
// shipped): node-pty runs the shell, ws sends each of its reads to the page as one message. It also
// serves the benchmark's pages and, at /data, the bytes the xterm.js-alone page writes.
// Usage: node minimal_server.mjs PAGES_DIR DATA_FILE SHELL; prints "listening PORT".
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import pty from "node-pty";
import { WebSocketServer } from "ws";

const [pages, dataFile, shell] = process.argv.slice(2);
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

const server = createServer(async (request, response) => {
  const { pathname } = new URL(request.url, "http://127.0.0.1");
  const file = pathname === "/data" ? dataFile : path.join(pages, path.normalize(pathname).replace(/^(\.\.[/\\])+/, ""));
  try {
    const body = await readFile(file);
    response.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});

new WebSocketServer({ server, path: "/pty" }).on("connection", (socket, request) => {
  const size = new URL(request.url, "http://127.0.0.1").searchParams;
  const term = pty.spawn(shell, [], {
    name: "xterm-256color",
    cols: Number(size.get("cols")) || 80,
    rows: Number(size.get("rows")) || 24,
    cwd: process.env.HOME,
    env: process.env,
  });
  term.onData((data) => socket.send(data));
  term.onExit(() => socket.close());
  socket.on("message", (message) => {
    const { type, data } = JSON.parse(message.toString());
    if (type === "input" && typeof data === "string") term.write(data);
  });
  socket.on("close", () => term.kill());
});

server.listen(0, "127.0.0.1", () => console.log(`listening ${server.address().port}`));
