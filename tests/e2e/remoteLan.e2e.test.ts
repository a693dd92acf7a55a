// Remote access over the local network with the real program, as a user shares: the pairing panel
// shows the link, a test phone joins with it over pinned wss, types into a real shell and hears of a
// program done there while the window is left, joins again after a restart with the link it already
// had, and the port refuses once the user presses Stop sharing.
import { describe, expect, it } from "vitest";
import { connectPhone, refusesConnections } from "../support/phone_peer.mjs";
import { useHarness } from "./harness";
import {
  englishPage,
  loopbackSharing,
  openPairingLink,
  panelRow,
  privateKeyringEnv,
  stopSharing,
  typeThrough,
  useCleanup,
} from "./pairingPanel";

const harness = useHarness();
const cleanup = useCleanup();

describe("remote access over the local network", () => {
  it("serves a pinned phone, keeps port and certificate across a restart, and closes the port on Stop sharing", async () => {
    const env = {
      ...(await privateKeyringEnv(cleanup)),
      // Nothing listens there: no traffic leaves the machine.
      ...loopbackSharing("ws://127.0.0.1:9"),
      ORMAVEL_MAC_NAME: "Lan Test",
    };
    const folders = await harness.folders();
    const app = await harness.start({ folders, env });
    const page = await englishPage(harness, app);
    const { link, pairing } = await openPairingLink(page, "remote-lan-qr.png");
    expect(pairing).toMatchObject({ host: "127.0.0.1", token: await panelRow(page, "Token"), name: "Lan Test" });
    expect(await panelRow(page, "Address")).toBe(`127.0.0.1:${pairing.port}`);
    expect(link).toMatch(/&fp=[0-9a-f]{64}$/);
    const phone = await connectPhone(link);
    cleanup(() => phone.close());
    await typeThrough(phone, "lan");
    await expect.poll(() => panelRow(page, "Connected iPhones")).toBe("1 connected");
    // With the window left for another one, a program that says it is done tells the phone too.
    await (await page.context().newCDPSession(page)).send("Emulation.setFocusEmulationEnabled", { enabled: false });
    await (await page.context().newPage()).bringToFront();
    const id = (phone.seen.find((m) => m.type === "sessions")!.sessions as { id: number }[])[0].id;
    phone.send({ type: "input", id, data: Buffer.from(String.raw`printf '\033]777;notify;Build;all done\007'` + "\r").toString("base64") });
    expect(await phone.next((m) => m.type === "notify")).toEqual({ type: "notify", id, kind: "done", title: expect.any(String), body: "all done" });
    await app.stop();
    await phone.closed;

    // Sharing was left on: the next run starts it by itself, where the phone already looks, and
    // the phone's pinned certificate still fits.
    const again = await harness.start({ folders, env });
    const page2 = await englishPage(harness, again);
    await expect.poll(() => refusesConnections("127.0.0.1", pairing.port)).toBe(false);
    const second = await connectPhone(link);
    cleanup(() => second.close());
    await typeThrough(second, "again");
    expect((await openPairingLink(page2, "remote-lan-qr-again.png")).pairing).toEqual(pairing);
    await expect.poll(() => panelRow(page2, "Connected iPhones")).toBe("1 connected");

    await stopSharing(page2);
    expect(await second.closed).toBe(1000);
    await expect.poll(() => refusesConnections("127.0.0.1", pairing.port)).toBe(true);
    for (const log of [app.stderr, again.stderr]) {
      expect(log).not.toContain(pairing.token);
      expect(log).not.toContain("token=");
      expect(log).not.toContain("key=");
      expect(log).not.toContain("PRIVATE KEY");
    }
  });
});
