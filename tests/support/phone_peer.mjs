// The phone's side of remote access, for tests: reads a pairing link, connects over wss pinned to
// the link's certificate fingerprint (no CA, no name check), and seals and opens texts with the
// key both ends derive from the pairing token. Written apart from the host's code on purpose.
import crypto from "node:crypto";
import net from "node:net";
import tls from "node:tls";
import WebSocket from "ws";

/** How long a phone waits for the program: only a hung one takes this long, a busy machine never. */
const DEADLINE_MS = 60_000;

const SALT = "ormavel-remote-v1";
const INFO = "message-seal";

/** The items of an ormavel://connect? link, percent-decoded; port as a number (0 when absent). */
export function parsePairingLink(link) {
  const prefix = "ormavel://connect?";
  if (!link.startsWith(prefix)) throw new Error("not a pairing link");
  const items = {};
  for (const part of link.slice(prefix.length).split("&")) {
    const eq = part.indexOf("=");
    if (eq < 0) continue;
    items[part.slice(0, eq)] = decodeURIComponent(part.slice(eq + 1));
  }
  return {
    host: items.host ?? "",
    port: items.port ? Number(items.port) : 0,
    token: items.token ?? "",
    room: items.room ?? "",
    relay: items.relay ?? "",
    name: items.name ?? "",
    fp: items.fp ?? "",
  };
}

export function messageKey(token) {
  return Buffer.from(crypto.hkdfSync("sha256", Buffer.from(token.trim(), "utf8"), SALT, INFO, 32));
}

export function seal(key, plaintext) {
  const nonce = crypto.randomBytes(12);
  const cipher = crypto.createCipheriv("chacha20-poly1305", key, nonce, { authTagLength: 16 });
  const body = Buffer.concat([cipher.update(Buffer.from(plaintext, "utf8")), cipher.final()]);
  return Buffer.concat([nonce, body, cipher.getAuthTag()]).toString("base64");
}

/** The plaintext, or null when the text is not sealed with this key. */
export function open(key, sealed) {
  const bytes = Buffer.from(sealed.trim(), "base64");
  if (bytes.length < 28) return null;
  try {
    const decipher = crypto.createDecipheriv("chacha20-poly1305", key, bytes.subarray(0, 12), { authTagLength: 16 });
    decipher.setAuthTag(bytes.subarray(bytes.length - 16));
    return Buffer.concat([decipher.update(bytes.subarray(12, bytes.length - 16)), decipher.final()]).toString("utf8");
  } catch {
    return null;
  }
}

/** SHA-256 of the certificate's DER in the link's form: 64 lower-case hex digits. */
export function certificateFingerprint(socket) {
  return socket.getPeerX509Certificate().fingerprint256.replaceAll(":", "").toLowerCase();
}

/** A TLS connection whose certificate has the fingerprint; nothing is sent before it is checked. */
export function pinnedTls(host, port, fp, timeoutMs = DEADLINE_MS) {
  return new Promise((resolve, reject) => {
    const socket = tls.connect({ host, port, rejectUnauthorized: false });
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error("tls connect timed out"));
    }, timeoutMs);
    socket.once("secureConnect", () => {
      clearTimeout(timer);
      if (certificateFingerprint(socket) !== fp) {
        socket.destroy();
        reject(new Error("certificate fingerprint mismatch"));
        return;
      }
      resolve(socket);
    });
    socket.once("error", (e) => {
      clearTimeout(timer);
      reject(e);
    });
  });
}

export class PhonePeer {
  constructor(ws, key) {
    this.ws = ws;
    this.key = key;
    this.seen = [];
    this.cursor = 0;
    this.waiters = new Set();
    this.closeCode = null;
    this.closed = new Promise((resolve) => {
      ws.on("close", (code) => {
        this.closeCode = code;
        this.wake();
        resolve(code);
      });
    });
    ws.on("message", (data, isBinary) => {
      if (isBinary) return;
      const plain = open(this.key, data.toString("utf8"));
      if (plain === null) return;
      try {
        this.seen.push(JSON.parse(plain));
      } catch {
        return;
      }
      this.wake();
    });
    ws.on("error", () => {});
  }

  wake() {
    for (const w of [...this.waiters]) w();
  }

  send(message) {
    this.ws.send(seal(this.key, JSON.stringify(message)));
  }

  /** The next message after the last one taken that satisfies the predicate (earlier ones are passed over). */
  next(predicate = () => true, timeoutMs = DEADLINE_MS) {
    return new Promise((resolve, reject) => {
      const look = () => {
        for (let i = this.cursor; i < this.seen.length; i++) {
          if (predicate(this.seen[i])) {
            this.cursor = i + 1;
            finish();
            resolve(this.seen[i]);
            return true;
          }
        }
        if (this.closeCode !== null) {
          finish();
          reject(new Error(`connection closed (${this.closeCode}) before the message came`));
          return true;
        }
        return false;
      };
      const timer = setTimeout(() => {
        finish();
        reject(new Error("no such message in time"));
      }, timeoutMs);
      const finish = () => {
        clearTimeout(timer);
        this.waiters.delete(look);
      };
      if (!look()) this.waiters.add(look);
    });
  }

  close() {
    this.ws.close();
    return this.closed;
  }
}

/** Joins over the local network as the link says; rejects on a wrong certificate or a refusal. */
export async function connectPhone(link, { timeoutMs = DEADLINE_MS } = {}) {
  const pairing = typeof link === "string" ? parsePairingLink(link) : link;
  if (!pairing.host || !pairing.port || !pairing.fp) throw new Error("the link has no local address");
  const socket = await pinnedTls(pairing.host, pairing.port, pairing.fp, timeoutMs);
  const url = `wss://${pairing.host}:${pairing.port}/?token=${pairing.token}`;
  const ws = new WebSocket(url, { createConnection: () => socket, handshakeTimeout: timeoutMs, perMessageDeflate: false });
  await opened(ws);
  return new PhonePeer(ws, messageKey(pairing.token));
}

/** Joins through the relay's phone door of the link's room; relay overrides the link's base, ca trusts a test CA. */
export async function connectPhoneViaRelay(link, { relay, ca, timeoutMs = DEADLINE_MS } = {}) {
  const pairing = typeof link === "string" ? parsePairingLink(link) : link;
  const base = (relay ?? pairing.relay).replace(/\/+$/, "");
  if (!base || !pairing.room) throw new Error("the link has no relay");
  const ws = new WebSocket(`${base}/v1/room/${pairing.room}/phone`, { ca, handshakeTimeout: timeoutMs, perMessageDeflate: false });
  await opened(ws);
  return new PhonePeer(ws, messageKey(pairing.token));
}

function opened(ws) {
  return new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("error", reject);
    ws.once("unexpected-response", (_req, res) => reject(new Error(`refused with ${res.statusCode}`)));
  });
}

/** Whether a TCP connection to the port is refused (the server stopped listening). */
export function refusesConnections(host, port) {
  return new Promise((resolve) => {
    const socket = net.createConnection({ host, port });
    socket.once("connect", () => {
      socket.destroy();
      resolve(false);
    });
    socket.once("error", () => resolve(true));
  });
}
