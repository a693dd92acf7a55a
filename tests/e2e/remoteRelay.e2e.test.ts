// Remote access through the relay with the real program, as a user shares: the pairing panel
// shows the link and the host joins the fake relay's room, a test phone joins the same room with
// the link only, types into a real shell and is counted; Stop sharing sends the relay a close frame.
import { describe, expect, it } from "vitest";
import { startFakeRelay } from "../support/fake_relay.mjs";
import { connectPhoneViaRelay } from "../support/phone_peer.mjs";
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

describe("remote access through the relay", () => {
  it("carries a phone that knows only the pairing link to a real shell, and says goodbye to the relay on Stop sharing", async () => {
    const relay = await startFakeRelay();
    cleanup(() => relay.close());
    const app = await harness.start({ env: { ...(await privateKeyringEnv(cleanup)), ...loopbackSharing(relay.url) } });
    const page = await englishPage(harness, app);
    const { link, pairing } = await openPairingLink(page, "remote-relay-qr.png");
    expect(pairing).toMatchObject({ room: await panelRow(page, "Room"), relay: relay.url });
    await expect.poll(() => panelRow(page, "Over the internet")).toBe("Available");
    const hostKey = relay.state().hostOpens[0].key;
    expect(hostKey).toMatch(/\S{16,}/);

    const phone = await connectPhoneViaRelay(link);
    cleanup(() => phone.close());
    await typeThrough(phone, "relay");
    await expect.poll(() => panelRow(page, "Connected iPhones")).toBe("1 connected");
    // The relay saw only sealed texts: neither the token nor the typed command in clear.
    const carried = JSON.stringify(relay.state().fromHost);
    expect(carried).not.toContain(pairing.token);
    expect(carried).not.toContain("relay-$((6*7))");

    await stopSharing(page);
    await expect.poll(() => relay.state().hostCloses.length).toBe(1);
    expect(relay.state().hostCloses[0].code).toBe(1000);
    await expect.poll(() => relay.state().openHosts).toBe(0);
    expect(app.stderr).not.toContain(hostKey);
    expect(app.stderr).not.toContain(pairing.token);
    expect(app.stderr).not.toContain(relay.url);
  });
});
