// Remote access through the relay with the real program: the host joins the fake relay's room,
// a test phone joins the same room with the pairing link only, types into a real shell and is
// counted; stopping sharing sends the relay a close frame and reports the relay offline.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeRelay } from "../support/fake_relay.mjs";
import { connectPhoneViaRelay, parsePairingLink } from "../support/phone_peer.mjs";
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
  token: string;
  room: string;
  relay: string;
  url: string;
}
interface Status {
  clients: number;
  relay_online: boolean;
}

const invoke = <T>(page: Page, cmd: string) => page.evaluate((c) => window.__ORMAVEL_BRIDGE__.invoke(c), cmd) as Promise<T>;

describe("remote access through the relay", () => {
  it("carries a phone that knows only the pairing link to a real shell, and says goodbye to the relay on stop", async () => {
    const relay = await startFakeRelay();
    cleanup.push(() => relay.close());
    const keyring = await startPrivateKeyring();
    cleanup.push(() => keyring.stop());
    const app = await harness.start({
      env: {
        ...keyring.env,
        SHELL: "/bin/sh",
        ORMAVEL_TEST_REMOTE_BIND: "127.0.0.1",
        ORMAVEL_TEST_REMOTE_LAN_ADDRESS: "127.0.0.1",
        ORMAVEL_TEST_RELAY_URL: relay.url,
      },
    });
    const page = await harness.open(app);
    await expect.poll(() => paneIds(page), { timeout: 15_000 }).toHaveLength(1);

    const info = await invoke<Info>(page, "remote_start");
    expect(parsePairingLink(info.url)).toMatchObject({ room: info.room, relay: relay.url });
    await expect.poll(async () => (await invoke<Status>(page, "remote_status")).relay_online, { timeout: 15_000 }).toBe(true);
    const hostKey = relay.state().hostOpens[0].key;
    expect(hostKey).toMatch(/\S{16,}/);

    const phone = await connectPhoneViaRelay(info.url);
    phone.send({ type: "ping" });
    const sessions = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 1, 10_000);
    const id = (sessions.sessions as { id: number }[])[0].id;
    phone.send({ type: "subscribe", id });
    phone.send({ type: "input", id, data: Buffer.from("echo relay-$((6*7))\r").toString("base64") });
    let seen = "";
    await phone.next((m) => {
      if ((m.type === "output" || m.type === "snapshot") && m.id === id) seen += Buffer.from(m.data as string, "base64").toString();
      return seen.includes("relay-42");
    }, 15_000);
    await expect.poll(async () => (await invoke<Status>(page, "remote_status")).clients).toBe(1);
    // The relay saw only sealed texts: neither the token nor the typed command in clear.
    const carried = JSON.stringify(relay.state().fromHost);
    expect(carried).not.toContain(info.token);
    expect(carried).not.toContain("relay-$((6*7))");

    await invoke(page, "remote_stop");
    await expect.poll(() => relay.state().hostCloses.length).toBe(1);
    expect(relay.state().hostCloses[0].code).toBe(1000);
    expect(await invoke<Status>(page, "remote_status")).toMatchObject({ clients: 0, relay_online: false });
    expect(app.stderr).not.toContain(hostKey);
    expect(app.stderr).not.toContain(info.token);
    expect(app.stderr).not.toContain(relay.url);
  });
});
