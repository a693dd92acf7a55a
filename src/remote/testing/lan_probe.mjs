// Drives the local server from outside for the C++ tests: one JSON command per line on standard
// input, one JSON answer per line on standard output. Phones are the independent test peer.
import net from "node:net";
import readline from "node:readline";
import { connectPhone, parsePairingLink, pinnedTls } from "../../../tests/support/phone_peer.mjs";

const phones = new Map();
const idle = [];
const pending = new Map();
const captured = [];
let nextPhone = 1;

/** A whole HTTP answer: the head and as many body bytes as it announces. */
function complete(answer) {
  const end = answer.indexOf("\r\n\r\n");
  if (end < 0) return false;
  const length = /content-length: *(\d+)/i.exec(answer.subarray(0, end).toString("latin1"));
  return answer.length >= end + 4 + (length ? Number(length[1]) : 0);
}

/** What the server answers a raw request with: a whole answer, or all it sent before closing or falling silent. */
function answerOf(socket, request, quietMs = 1500) {
  return new Promise((resolve) => {
    const chunks = [];
    let timer;
    const done = () => {
      clearTimeout(timer);
      socket.destroy();
      resolve(Buffer.concat(chunks));
    };
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(done, quietMs);
    };
    socket.on("data", (d) => {
      chunks.push(d);
      if (complete(Buffer.concat(chunks))) done();
      else arm();
    });
    socket.on("close", done);
    socket.on("error", done);
    if (socket.destroyed || socket.readableEnded) return done();
    socket.write(request);
    arm();
  });
}

function upgradeRequest(target) {
  return (
    `GET ${target} HTTP/1.1\r\nHost: phone\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
    `Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n`
  );
}

function split(answer) {
  const text = answer.toString("utf8");
  const end = text.indexOf("\r\n\r\n");
  const head = end < 0 ? text : text.slice(0, end);
  const status = Number((/^HTTP\/1\.1 (\d+)/.exec(head) || [])[1] || 0);
  const bodyBytes = end < 0 ? Buffer.alloc(0) : answer.subarray(Buffer.byteLength(text.slice(0, end + 4)));
  return { status, body: bodyBytes.toString("utf8"), bodyBytes: bodyBytes.length };
}

const ops = {
  /** A handshake with the given target over the pinned TLS connection. */
  async request({ link, target }) {
    const p = parsePairingLink(link);
    const socket = await pinnedTls(p.host, p.port, p.fp);
    return split(await answerOf(socket, upgradeRequest(target)));
  },
  /** The same request without TLS: what comes back, if anything. */
  async plain({ link }) {
    const p = parsePairingLink(link);
    const socket = net.connect(p.port, p.host);
    await new Promise((resolve, reject) => socket.once("connect", resolve).once("error", reject));
    const answer = await answerOf(socket, upgradeRequest(`/?token=${p.token}`));
    return { upgraded: answer.toString("latin1").includes("101 Switching"), bytes: answer.length };
  },
  /** A phone that joins and waits for its lists; fp overrides the link's pin. */
  async phone({ link, fp }) {
    const pairing = parsePairingLink(link);
    if (fp !== undefined) pairing.fp = fp;
    try {
      const phone = await connectPhone(pairing);
      phone.send({ type: "ping" });
      await phone.next((m) => m.type === "sessions");
      const id = nextPhone++;
      phones.set(id, phone);
      return { id };
    } catch (e) {
      return { error: String(e.message) };
    }
  },
  async type({ id, session, text }) {
    phones.get(id).send({ type: "input", id: session, data: Buffer.from(text).toString("base64") });
    return {};
  },
  /** Waits until the phone's output for the session holds the text. */
  async output({ id, session, text }) {
    const phone = phones.get(id);
    let seen = "";
    await phone.next((m) => {
      if ((m.type === "output" || m.type === "snapshot") && m.id === session) seen += Buffer.from(m.data, "base64").toString();
      return seen.includes(text);
    }, 10000);
    return {};
  },
  /** A pinned TLS connection whose request comes later (finish). */
  async tlsOpen({ link }) {
    const p = parsePairingLink(link);
    const id = nextPhone++;
    pending.set(id, await pinnedTls(p.host, p.port, p.fp));
    return { id };
  },
  async finish({ id, target }) {
    return split(await answerOf(pending.get(id), upgradeRequest(target), 3000));
  },
  /** A TCP relay in front of the server that keeps every byte passing either way. */
  async tap({ link }) {
    const p = parsePairingLink(link);
    const server = net.createServer((inside) => {
      const outside = net.connect(p.port, p.host);
      inside.on("data", (d) => captured.push(d));
      outside.on("data", (d) => captured.push(d));
      inside.pipe(outside).on("error", () => {});
      outside.pipe(inside).on("error", () => {});
      inside.on("error", () => outside.destroy());
      outside.on("error", () => inside.destroy());
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return { port: server.address().port };
  },
  async tapped({ text }) {
    const all = Buffer.concat(captured);
    return { bytes: all.length, holds: all.includes(Buffer.from(text)) };
  },
  async sendRaw({ id, bytes }) {
    phones.get(id).ws.send("x".repeat(bytes));
    return {};
  },
  /** The close code the server sent, once the connection has ended. */
  async closed({ id, timeoutMs = 5000 }) {
    const phone = phones.get(id);
    const code = await Promise.race([phone.closed, new Promise((r) => setTimeout(() => r(null), timeoutMs))]);
    return { code };
  },
  /** TCP connections that never speak. */
  async idle({ link, count }) {
    const p = parsePairingLink(link);
    for (let i = 0; i < count; i++) {
      const socket = net.connect(p.port, p.host);
      const entry = { socket, closedAt: null };
      socket.on("close", () => (entry.closedAt = Date.now()));
      socket.on("error", () => {});
      idle.push(entry);
    }
    await Promise.all(idle.map((e) => new Promise((r) => (e.socket.connecting ? e.socket.once("connect", r).once("error", r) : r()))));
    return { opened: Date.now() };
  },
  async idleOpen() {
    return { open: idle.filter((e) => e.closedAt === null).length };
  },
};

const lines = readline.createInterface({ input: process.stdin });
lines.on("line", async (line) => {
  const command = JSON.parse(line);
  let answer;
  try {
    answer = await ops[command.op](command);
  } catch (e) {
    answer = { error: String(e.message) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
});
lines.on("close", () => process.exit(0));
