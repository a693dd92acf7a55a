// Remote access over the local network with the real program: a test phone joins over pinned wss,
// types into a real shell, joins again after a restart with the link it already had, and the
// port refuses once sharing stops. The pairing panel's own test opens it from the UI; here the
// page's bridge asks for the commands the panel uses.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { connectPhone, parsePairingLink, refusesConnections, type PhonePeer } from "../support/phone_peer.mjs";
import { startPrivateKeyring } from "../support/private_keyring.mjs";
import { useHarness } from "./harness";
import { paneIds } from "./workspacePage";

const harness = useHarness();
let cleanup: (() => Promise<unknown> | unknown)[] = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

interface Info {
  host: string;
  port: number;
  token: string;
  url: string;
}

const invoke = <T>(page: Page, cmd: string) => page.evaluate((c) => window.__ORMAVEL_BRIDGE__.invoke(c), cmd) as Promise<T>;

/** Joins, finds the one session and shows that typing reaches its shell. */
async function typeThrough(phone: PhonePeer, marker: string): Promise<void> {
  phone.send({ type: "ping" });
  const sessions = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 1, 10_000);
  const id = (sessions.sessions as { id: number }[])[0].id;
  phone.send({ type: "subscribe", id });
  phone.send({ type: "input", id, data: Buffer.from(`echo ${marker}-$((6*7))\r`).toString("base64") });
  let seen = "";
  await phone.next((m) => {
    if ((m.type === "output" || m.type === "snapshot") && m.id === id) seen += Buffer.from(m.data as string, "base64").toString();
    return seen.includes(`${marker}-42`);
  }, 15_000);
}

describe("remote access over the local network", () => {
  it("serves a pinned phone, keeps port and certificate across a restart, and closes the port on stop", async () => {
    const keyring = await startPrivateKeyring();
    cleanup.push(() => keyring.stop());
    const env = {
      ...keyring.env,
      SHELL: "/bin/sh",
      ORMAVEL_MAC_NAME: "Lan Test",
      ORMAVEL_TEST_REMOTE_BIND: "127.0.0.1",
      ORMAVEL_TEST_REMOTE_LAN_ADDRESS: "127.0.0.1",
      // Nothing listens there: no traffic leaves the machine.
      ORMAVEL_TEST_RELAY_URL: "ws://127.0.0.1:9",
    };
    const folders = await harness.folders();
    const app = await harness.start({ folders, env });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page), { timeout: 15_000 }).toHaveLength(1);

    const info = await invoke<Info>(page, "remote_start");
    const pairing = parsePairingLink(info.url);
    expect(pairing).toMatchObject({ host: "127.0.0.1", port: info.port, token: info.token, name: "Lan Test" });
    expect(info.url).toMatch(/&fp=[0-9a-f]{64}$/);
    const phone = await connectPhone(info.url);
    await typeThrough(phone, "lan");
    await expect.poll(async () => (await invoke<{ clients: number }>(page, "remote_status")).clients).toBe(1);
    await app.stop();
    await phone.closed;

    // Sharing was left on: the next run starts it by itself, where the phone already looks.
    const again = await harness.start({ folders, env });
    const page2 = await harness.open(again);
    await expect.poll(() => paneIds(page2), { timeout: 15_000 }).toHaveLength(1);
    await expect.poll(async () => (await invoke<{ info: Info | null }>(page2, "remote_status")).info?.port, { timeout: 15_000 }).toBe(info.port);
    const second = await connectPhone(info.url);
    await typeThrough(second, "again");

    await invoke(page2, "remote_stop");
    expect(await second.closed).toBe(1000);
    await expect.poll(() => refusesConnections("127.0.0.1", info.port)).toBe(true);
    for (const log of [app.stderr, again.stderr]) {
      expect(log).not.toContain(info.token);
      expect(log).not.toContain("token=");
      expect(log).not.toContain("key=");
      expect(log).not.toContain("PRIVATE KEY");
    }
  });
});
