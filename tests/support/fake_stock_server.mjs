// A stand-in for the three stock-photo services and their image hosts on 127.0.0.1, over TLS with
// a certificate authority made for this run (nothing secret is kept: the files go with the run).
// Requests reach it under the services' real host names (the client connects here instead), so
// each request is told apart by its Host header and path.
//
// Use it from Node by importing startFakeStockServer(), or as a child process: it prints
// {"port":N,"ca":"path"} and then answers one JSON line on standard output for each JSON line of
// commands on standard input ({"op":"script","reply":{...}}, {"op":"requests"}, {"op":"clear"});
// it ends when standard input closes.
//
// Searches answer with the service's usual shape around photos made from PHOTOS (each service's
// list) unless a reply is scripted for the host: {host, path?, status?, contentType?, body?,
// delivery?: "hang" (never answers) | "stall" (the head, then part of the body, then nothing),
// location?}. Image hosts answer GET with a small PNG.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { isMainModule, serveCommands } from "./command_loop.mjs";
import { listenOnLoopback } from "./loopback_listen.mjs";

export const API_HOSTS = { unsplash: "api.unsplash.com", pixabay: "pixabay.com", pexels: "api.pexels.com" };
export const IMAGE_HOSTS = ["images.unsplash.com", "pixabay.com", "cdn.pixabay.com", "images.pexels.com"];

/** Each service's photos as [id, width]: by turns they give U1 X1 P1 U2 X2 P2 ... */
export const PHOTOS = {
  unsplash: [["U1", 2400], ["U2", 1920]],
  pixabay: [[101, 5000], [102, 1280]],
  pexels: [[201, 3000], [202, 2000], [203, 4000]],
};

const imageUrl = (host, name) => `https://${host}/photos/${name}.png`;

function searchBody(service) {
  const list = PHOTOS[service];
  if (service === "unsplash")
    return {
      results: list.map(([id, width]) => ({
        id, width, height: Math.round(width * 0.625),
        urls: { thumb: imageUrl("images.unsplash.com", `${id}-thumb`), regular: imageUrl("images.unsplash.com", id) },
        user: { name: `Photographer ${id}`, links: { html: `https://unsplash.com/@${id}` } },
      })),
    };
  if (service === "pixabay")
    return {
      hits: list.map(([id, width]) => ({
        id, imageWidth: width, imageHeight: Math.round(width * 0.625),
        previewURL: imageUrl("cdn.pixabay.com", `${id}-thumb`), largeImageURL: imageUrl("pixabay.com", id),
        user: `user${id}`, pageURL: `https://pixabay.com/photos/${id}`,
      })),
    };
  return {
    photos: list.map(([id, width]) => ({
      id, width, height: Math.round(width * 0.625), photographer: `P ${id}`, photographer_url: `https://www.pexels.com/@${id}`,
      src: { medium: imageUrl("images.pexels.com", `${id}-thumb`), large2x: imageUrl("images.pexels.com", id) },
    })),
  };
}

function crc32(bytes) {
  let crc = ~0;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

/** A solid-colour PNG of the given size. */
export function pngOf(width, height, [r, g, b]) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A CA and a server certificate for every host above, made with openssl in a folder of this run. */
function makeCertificates() {
  const dir = mkdtempSync(path.join(tmpdir(), "fake-stock-"));
  const file = (name) => path.join(dir, name);
  const run = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
  run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=Fake stock CA",
    "-keyout", file("ca.key"), "-out", file("ca.pem"));
  const names = [...new Set([...Object.values(API_HOSTS), ...IMAGE_HOSTS])];
  writeFileSync(file("ext.cnf"), `subjectAltName=${names.map((n) => `DNS:${n}`).join(",")}\n`);
  run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=fake stock", "-keyout", file("server.key"), "-out", file("server.csr"));
  run("x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"), "-CAcreateserial",
    "-days", "1", "-extfile", file("ext.cnf"), "-out", file("server.pem"));
  return { dir, ca: file("ca.pem"), key: readFileSync(file("server.key")), cert: readFileSync(file("server.pem")) };
}

const SERVICE_OF_HOST = Object.fromEntries(Object.entries(API_HOSTS).map(([service, host]) => [host, service]));
const SEARCH_PATHS = { unsplash: "/search/photos", pixabay: "/api/", pexels: "/v1/search" };

function usualReply(host, pathname) {
  const service = SERVICE_OF_HOST[host];
  if (service && pathname === SEARCH_PATHS[service]) return { body: JSON.stringify(searchBody(service)) };
  if (IMAGE_HOSTS.includes(host) && pathname.startsWith("/photos/")) {
    const shade = pathname.length * 37;
    return { contentType: "image/png", body: pngOf(64, 40, [shade % 256, (shade * 3) % 256, 160]) };
  }
  return { status: 404, contentType: "text/plain", body: "not found" };
}

function answer(reply, request, response) {
  const delivery = reply.delivery ?? "length";
  if (delivery === "hang") return;
  const body = Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(reply.body ?? "");
  const headers = { "content-type": reply.contentType ?? "application/json" };
  if (reply.location) headers.location = reply.location;
  if (delivery === "stall") {
    response.writeHead(reply.status ?? 200, { ...headers, "content-length": body.length + 1000 });
    response.write(body);
    return;
  }
  response.writeHead(reply.status ?? 200, { ...headers, "content-length": body.length });
  response.end(body);
}

export async function startFakeStockServer() {
  const certificates = makeCertificates();
  const requests = [];
  const scripted = [];
  const server = createServer({ key: certificates.key, cert: certificates.cert }, (request, response) => {
    const host = (request.headers.host ?? "").replace(/:\d+$/, "");
    const [pathname, query = ""] = (request.url ?? "/").split(/\?(.*)/s);
    requests.push({ host, hostHeader: request.headers.host ?? "", path: pathname, query, authorization: request.headers.authorization ?? null });
    const index = scripted.findIndex((r) => r.host === host && (!r.path || r.path === pathname));
    const reply = index >= 0 ? scripted.splice(index, 1)[0] : usualReply(host, pathname);
    answer(reply, request, response);
  });
  const listening = await listenOnLoopback(server);
  const port = listening.port;
  return {
    port,
    ca: certificates.ca,
    script(reply) { scripted.push(reply); },
    requests() { return requests.slice(); },
    clear() { requests.length = 0; scripted.length = 0; },
    close() {
      rmSync(certificates.dir, { recursive: true, force: true });
      return listening.close();
    },
  };
}

async function main() {
  const fake = await startFakeStockServer();
  await serveCommands(fake, { port: fake.port, ca: fake.ca }, (command) => {
    if (command.op === "script") fake.script(command.reply);
    else if (command.op === "clear") fake.clear();
    else if (command.op === "requests") return { requests: fake.requests() };
  });
}

if (isMainModule(import.meta.url)) main();
