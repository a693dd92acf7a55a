// Remote access over the local network with the real program, as a user shares: the pairing panel
// shows the link, a test phone joins with it over pinned wss, types into a real shell and hears of a
// program done there while the window is left, joins again after a restart with the link it already
// had (where a sealed text recorded before the restart does nothing), and the port refuses once the
// user presses Stop sharing.
import { describe, expect, it } from "vitest";
import { connectPhone, messageKey, refusesConnections, seal } from "../support/phone_peer.mjs";
import { useHarness } from "./harness";
import {
  englishPage,
  loopbackSharing,
  openPairingLink,
  panelRow,
  privateKeyringEnv,
  screenSeen,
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
    // Sealed inputs as someone between the phone and the program would record them: one for each
    // of the first session ids, so one names the shell of the next run too.
    const typed = (session: number, text: string) => ({
      type: "input",
      id: session,
      data: Buffer.from(`${text}\r`).toString("base64"),
    });
    const recordedIds = [...new Set([1, 2, 3, 4, id])];
    const recorded = recordedIds.map((session) => seal(messageKey(pairing.token), JSON.stringify(typed(session, "echo replay-$((6*7))"))));
    for (const text of recorded) phone.ws.send(text);
    await expect.poll(() => screenSeen(phone, id)).toContain("replay-42");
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
    // Session ids start again in a new run, so a recorded text names the live shell; sent again,
    // they do nothing, and what is typed after them runs.
    const lists = second.seen.filter((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 1);
    const live = (lists.at(-1)!.sessions as { id: number }[])[0].id;
    expect(recordedIds).toContain(live);
    const before = second.seen.length;
    for (const text of recorded) second.ws.send(text);
    second.send(typed(live, "echo after-$((6*7))"));
    const outputSince = () =>
      second.seen
        .slice(before)
        .filter((m) => m.type === "output" && m.id === live)
        .map((m) => Buffer.from(m.data as string, "base64").toString())
        .join("");
    await expect.poll(outputSince).toContain("after-42");
    expect(outputSince()).not.toContain("replay-42");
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
