// Sharing with a phone, as a user does it: a key bound on the Keys tab opens the pairing panel, the
// QR code is read off a screenshot, test phones join with that link over the LAN and through a fake
// relay on 127.0.0.1, see the desktop's screen and type into a real shell, one lends the pane its
// size until the user takes it back, Re-pair lets them go, and Stop sharing closes the port and the
// relay link.
import { describe, expect, it } from "vitest";
import { startFakeRelay } from "../support/fake_relay.mjs";
import { connectPhone, connectPhoneViaRelay, parsePairingLink, refusesConnections } from "../support/phone_peer.mjs";
import { useHarness } from "./harness";
import {
  englishPage,
  listeningPorts,
  loopbackSharing,
  openPairingLink,
  openPairingPanel,
  panelRow as row,
  readQrCode,
  screenSeen,
  stopSharing,
  typeThrough,
  useCleanup,
} from "./pairingPanel";
import { focusedPaneId, screenshot, waitForScreen } from "./workspacePage";

const harness = useHarness();
const cleanup = useCleanup();
const MAC_NAME = "Studio Mac ünïcödé 東京 2";

describe("pairing a phone", () => {
  it("shows the link as a QR code phones join with, lends the pane a phone's size, and closes the port on Stop sharing", async () => {
    const relay = await startFakeRelay();
    cleanup(() => relay.close());
    const app = await harness.start({ env: { ...loopbackSharing(relay.url), ORMAVEL_MAC_NAME: MAC_NAME } });
    const page = await englishPage(harness, app);
    await waitForScreen(page, undefined, /[$#]\s*$/);
    await page.keyboard.type("echo desk-$((6*7))");
    await page.keyboard.press("Enter");
    await waitForScreen(page, undefined, /^desk-42$/m);

    // The first time, the panel says what sharing opens, and nothing listens until Start.
    const pid = app.child.pid!;
    const listening = listeningPorts(pid);
    await openPairingPanel(page, { start: false });
    expect(await page.getByTestId("remote-notice").innerText()).toBe(
      "Sharing opens a port on your local network, so devices on the same network can connect to this computer. Only an iPhone that scans the QR code gets in.",
    );
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Start sharing");
    expect(await page.locator(".remote-qr").count()).toBe(0);
    await screenshot(page, "pairing-asks-first.png");
    expect(listeningPorts(pid)).toEqual(listening);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".remote-panel").count()).toBe(0);
    expect(listeningPorts(pid)).toEqual(listening);

    const { link, pairing } = await openPairingLink(page, "pairing-qr.png");
    expect(listeningPorts(pid)).toContain(pairing.port);
    expect(link).toMatch(/^ormavel:\/\/connect\?host=127\.0\.0\.1&port=\d+&token=/);
    expect(link).toMatch(/&fp=[0-9a-f]{64}$/);
    expect(pairing.name).toBe(MAC_NAME);
    expect(pairing.relay).toBe(relay.url);
    expect(await row(page, "Address")).toBe(`127.0.0.1:${pairing.port}`);
    expect(await row(page, "Token")).toBe(pairing.token);
    expect(await row(page, "Connected iPhones")).toBe("None");
    await expect.poll(() => row(page, "Over the internet")).toBe("Available");
    await screenshot(page, "pairing-panel.png");

    // The phone joins with what the QR code says, gets the desktop's screen and look, and types.
    const phone = await connectPhone(link);
    cleanup(() => phone.close());
    phone.send({ type: "ping" });
    const sessions = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 1);
    const id = (sessions.sessions as { id: number }[])[0].id;
    await expect.poll(() => row(page, "Connected iPhones")).toBe("1 connected");
    phone.send({ type: "subscribe", id });
    const look = await phone.next((m) => m.type === "look" && m.id === id);
    expect((look.look as { theme: { background: string } }).theme.background).toBe("#0b0e14");
    await expect.poll(() => screenSeen(phone, id)).toContain("desk-42");
    phone.send({ type: "input", id, data: Buffer.from("echo phone-$((6*7))\r").toString("base64") });
    await expect.poll(() => screenSeen(phone, id)).toContain("phone-42");
    await waitForScreen(page, undefined, /^phone-42$/m);

    // A second phone, away from home: through the relay.
    const away = await connectPhoneViaRelay(link);
    cleanup(() => away.close());
    await typeThrough(away, "away");
    await expect.poll(() => row(page, "Connected iPhones")).toBe("2 connected");

    // The phone's size: the pane keeps it and says so until the user takes it back.
    // Escape closes the panel and gives the keyboard back to the terminal.
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".remote-panel").count()).toBe(0);
    await expect.poll(() => focusedPaneId(page)).not.toBe("");
    phone.send({ type: "resize", id, cols: 60, rows: 20 });
    const strip = page.locator(".terminal-lent");
    await expect.poll(() => strip.innerText().catch(() => "")).toContain("Lending the width to iPhone (60×20)");
    await screenshot(page, "pairing-lent-width.png");
    await strip.locator("button", { hasText: "Take it back" }).click();
    await expect.poll(() => strip.count()).toBe(0);
    await phone.next((m) => m.type === "unfit" && m.id === id);

    // A pane of another window: that window answers with its screen and look; this one stays silent.
    const other = await harness.open(app, "w2");
    await waitForScreen(other, undefined, /[$#]\s*$/);
    await other.keyboard.type("echo other-$((6*7))");
    await other.keyboard.press("Enter");
    await waitForScreen(other, undefined, /^other-42$/m);
    const both = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 2);
    const otherId = (both.sessions as { id: number }[]).find((s) => s.id !== id)!.id;
    phone.send({ type: "subscribe", id: otherId });
    await phone.next((m) => m.type === "look" && m.id === otherId);
    await expect.poll(() => screenSeen(phone, otherId)).toContain("other-42");

    // Re-pair, once confirmed: a new token, room and QR code, and no phone counted.
    await page.keyboard.press("Control+Alt+I");
    await expect.poll(() => row(page, "Connected iPhones")).toBe("2 connected");
    await page.locator(".remote-panel button", { hasText: "Re-pair" }).click();
    const confirm = page.locator('[role="alertdialog"]');
    await confirm.locator("button", { hasText: "Re-pair" }).click();
    await expect.poll(() => row(page, "Token")).not.toBe(pairing.token);
    await phone.closed;
    await expect.poll(() => row(page, "Connected iPhones")).toBe("None");
    const renewed = parsePairingLink(await readQrCode(page, "pairing-qr-renewed.png"));
    expect(renewed.token).toBe(await row(page, "Token"));
    expect(renewed.room).not.toBe(pairing.room);

    // Stop sharing: the port refuses and the relay is told goodbye.
    await stopSharing(page);
    await expect.poll(() => refusesConnections("127.0.0.1", renewed.port)).toBe(true);
    await expect.poll(() => relay.state().openHosts).toBe(0);
    expect(relay.state().hostCloses.at(-1)?.code).toBe(1000);
    for (const secret of [pairing.token, renewed.token]) expect(app.stderr).not.toContain(secret);
  });

  it("leaves a relay it will not reach out of the link and says why in the panel", async () => {
    // Plain ws:// off this machine would carry the host key in clear.
    const app = await harness.start({ env: loopbackSharing("ws://192.0.2.1:9") });
    const page = await englishPage(harness, app);
    const { link, pairing } = await openPairingLink(page, "pairing-relay-refused-qr.png");
    expect(pairing.relay).toBe("");
    expect(link).not.toContain("relay=");
    expect(await row(page, "Over the internet")).toBe(
      "Unavailable (the relay address is unencrypted ws:// pointing off this computer)",
    );
    await screenshot(page, "pairing-relay-refused.png");
    // The local network still works.
    const phone = await connectPhone(link);
    cleanup(() => phone.close());
    await typeThrough(phone, "near");
  });
});
