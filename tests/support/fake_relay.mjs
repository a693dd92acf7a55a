// A stand-in for the relay service on 127.0.0.1. A host joins a room at /v1/room/{room}/host?key=…;
// a phone joins at /v1/room/{room}/phone (this fake's own door). The relay numbers the phones,
// tells the host {"c":n,"ev":"open"} and {"c":n,"ev":"close"}, hands it each phone text as
// {"c":n,"d":text} and gives a host frame {"c":n,"d":text} to phone n as a plain text frame.
// When a host joins a room that has phones, each is announced again.
//
// Switches (setMode): "normal"; "refuse" (the WebSocket upgrade gets 503); "stall" (the upgrade is
// never answered); "nopong" (pings from the host go unanswered). drop() cuts every host
// connection without a close frame; freeze() makes the open host connections read no more until
// thaw(); sendToHost(frame) sends any text (odd frames too).
// With { tls: true } it speaks wss with a certificate for "localhost" only, signed by a CA made
// for this run.
//
// Use it from Node by importing startFakeRelay(), or as a child process (FAKE_RELAY_TLS=1 for
// wss): it prints {"port":N,"ca":path|null} and answers one JSON line per command line
// ({"op":"mode","mode":…}, {"op":"send","frame":…}, {"op":"drop"}, {"op":"freeze"}, {"op":"thaw"},
// {"op":"state"}, {"op":"clear"});
// it ends when standard input closes.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { WebSocketServer } from "ws";
import { isMainModule, serveCommands } from "./command_loop.mjs";
import { listenOnLoopback } from "./loopback_listen.mjs";

function makeCertificates() {
  const dir = mkdtempSync(path.join(tmpdir(), "fake-relay-"));
  const file = (name) => path.join(dir, name);
  const run = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
  run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1",
    "-subj", "/CN=Fake relay CA", "-keyout", file("ca.key"), "-out", file("ca.pem"));
  writeFileSync(file("ext.cnf"), "subjectAltName=DNS:localhost\n");
  run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=localhost",
    "-keyout", file("server.key"), "-out", file("server.csr"));
  run("x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"), "-CAcreateserial",
    "-days", "1", "-extfile", file("ext.cnf"), "-out", file("server.pem"));
  return { dir, ca: file("ca.pem"), key: readFileSync(file("server.key")), cert: readFileSync(file("server.pem")) };
}

const HOST_PATH = /^\/v1\/room\/([^/]+)\/host$/;
const PHONE_PATH = /^\/v1\/room\/([^/]+)\/phone$/;

export async function startFakeRelay({ tls = false } = {}) {
  const certificates = tls ? makeCertificates() : null;
  const server = tls ? createHttpsServer({ key: certificates.key, cert: certificates.cert }) : createHttpServer();
  const wss = new WebSocketServer({ noServer: true, autoPong: false });
  const rooms = new Map(); // room -> { host, phones: Map<number, ws>, next }
  let mode = "normal";
  const state = { attempts: [], hostOpens: [], hostCloses: [], pings: 0, fromHost: [] };

  const roomOf = (name) => {
    if (!rooms.has(name)) rooms.set(name, { host: null, phones: new Map(), next: 1 });
    return rooms.get(name);
  };
  const toHost = (room, frame) => {
    if (room.host?.readyState === 1) room.host.send(JSON.stringify(frame));
  };

  server.on("upgrade", (request, socket, head) => {
    const [pathname, query = ""] = (request.url ?? "/").split(/\?(.*)/s);
    state.attempts.push({ at: performance.now(), path: pathname, sni: socket.servername ?? null });
    if (mode === "stall") return;
    if (mode === "refuse") {
      socket.end("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    const host = HOST_PATH.exec(pathname);
    const phone = PHONE_PATH.exec(pathname);
    if (!host && !phone) {
      socket.end("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    wss.handleUpgrade(request, socket, head, (ws) => {
      if (host) joinHost(ws, decodeURIComponent(host[1]), new URLSearchParams(query).get("key") ?? "");
      else joinPhone(ws, decodeURIComponent(phone[1]));
    });
  });

  function joinHost(ws, name, key) {
    const room = roomOf(name);
    room.host?.terminate();
    room.host = ws;
    state.hostOpens.push({ room: name, key });
    ws.on("ping", (data) => {
      state.pings += 1;
      if (mode !== "nopong") ws.pong(data);
    });
    ws.on("message", (data, binary) => {
      const text = data.toString();
      state.fromHost.push(binary ? { binary: text } : text);
      try {
        const frame = JSON.parse(text);
        room.phones.get(frame.c)?.send(frame.d);
      } catch {
        // the host's frames are checked by the tests that read fromHost
      }
    });
    ws.on("close", (code) => {
      state.hostCloses.push({ room: name, code });
      if (room.host === ws) room.host = null;
    });
    for (const c of room.phones.keys()) toHost(room, { c, ev: "open" });
  }

  function joinPhone(ws, name) {
    const room = roomOf(name);
    const c = room.next++;
    room.phones.set(c, ws);
    toHost(room, { c, ev: "open" });
    ws.on("message", (data) => toHost(room, { c, d: data.toString() }));
    ws.on("close", () => {
      room.phones.delete(c);
      toHost(room, { c, ev: "close" });
    });
  }

  const listening = await listenOnLoopback(server);
  const port = listening.port;
  return {
    port,
    ca: certificates?.ca ?? null,
    /** The relay base for the host: ws://127.0.0.1:port, or wss://localhost:port with tls. */
    url: tls ? `wss://localhost:${port}` : `ws://127.0.0.1:${port}`,
    phoneUrl: (room) => `${tls ? `wss://localhost:${port}` : `ws://127.0.0.1:${port}`}/v1/room/${encodeURIComponent(room)}/phone`,
    setMode(next) { mode = next; },
    sendToHost(frame) {
      for (const room of rooms.values()) if (room.host?.readyState === 1) room.host.send(frame);
    },
    drop() {
      for (const room of rooms.values()) room.host?.terminate();
    },
    /** The open host connections read nothing more: a close frame from the host goes unanswered. */
    freeze() {
      for (const room of rooms.values()) room.host?._socket?.pause();
    },
    thaw() {
      for (const room of rooms.values()) room.host?._socket?.resume();
    },
    state() {
      const open = [...rooms.values()].filter((room) => room.host?.readyState === 1).length;
      return { ...structuredClone(state), openHosts: open, now: performance.now() };
    },
    clear() {
      state.attempts.length = 0;
      state.hostOpens.length = 0;
      state.hostCloses.length = 0;
      state.fromHost.length = 0;
      state.pings = 0;
    },
    close() {
      for (const client of wss.clients) client.terminate();
      if (certificates) rmSync(certificates.dir, { recursive: true, force: true });
      return listening.close();
    },
  };
}

async function main() {
  const fake = await startFakeRelay({ tls: process.env.FAKE_RELAY_TLS === "1" });
  await serveCommands(fake, { port: fake.port, ca: fake.ca, url: fake.url }, (command) => {
    if (command.op === "mode") fake.setMode(command.mode);
    else if (command.op === "send") fake.sendToHost(command.frame);
    else if (command.op === "drop") fake.drop();
    else if (command.op === "freeze") fake.freeze();
    else if (command.op === "thaw") fake.thaw();
    else if (command.op === "clear") fake.clear();
    else if (command.op === "state") return fake.state();
  });
}

if (isMainModule(import.meta.url)) main();
