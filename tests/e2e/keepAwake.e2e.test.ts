// A browser-mode run has no desktop application to hold the machine awake through: while a phone
// is connected it holds logind's sleep inhibitor, and lets it go when the phone leaves.
import { describe, expect, it } from "vitest";
import { connectPhone } from "../support/phone_peer.mjs";
import { FakeLogind } from "./fakeLogind";
import { useHarness } from "./harness";
import { englishPage, loopbackSharing, openPairingLink, panelRow, privateKeyringEnv, typeThrough, useCleanup } from "./pairingPanel";

const harness = useHarness();
const cleanup = useCleanup();

describe("keeping the machine awake in a browser tab", () => {
  it("holds logind's sleep inhibitor while a phone is connected and releases it when the phone leaves", async () => {
    const logind = await FakeLogind.start();
    cleanup(() => logind.stop());
    const env = { ...(await privateKeyringEnv(cleanup)), ...loopbackSharing("ws://127.0.0.1:9"), ...logind.env };
    const app = await harness.start({ env });
    const page = await englishPage(harness, app);
    const { link } = await openPairingLink(page, "keep-awake-pairing.png");
    expect(logind.inhibitors()).toEqual([]);

    const phone = await connectPhone(link);
    cleanup(() => phone.close());
    await typeThrough(phone, "awake");
    await expect.poll(() => panelRow(page, "Connected iPhones")).toBe("1 connected");
    await expect
      .poll(() => logind.inhibitors())
      .toEqual([{ what: "sleep", who: "Ormavel", why: "iPhone connected", mode: "block", pid: app.child.pid }]);

    await phone.close();
    await expect.poll(() => panelRow(page, "Connected iPhones")).not.toBe("1 connected");
    await expect.poll(() => logind.inhibitors()).toEqual([]);
    expect(app.stderr).not.toContain("[awake]");
  });
});
