// Sharing with a phone, as a user does it: a key bound on the Keys tab opens the pairing panel, the
// QR code is read off a screenshot, test phones join with that link over the LAN and through a fake
// relay on 127.0.0.1, see the desktop's screen and type into a real shell, one lends the pane its
// size until the user takes it back, Re-pair lets them go, and Stop sharing closes the port and the
// relay link.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeRelay } from "../support/fake_relay.mjs";
import { connectPhone, connectPhoneViaRelay, parsePairingLink, refusesConnections, type PhonePeer } from "../support/phone_peer.mjs";
import { resultsDir, useHarness, type RunningApp } from "./harness";
import { focusedPaneId, paneIds, screenshot, waitForScreen } from "./workspacePage";

const harness = useHarness();
const MAC_NAME = "Studio Mac ünïcödé 東京 2";

let cleanup: (() => Promise<unknown> | unknown)[] = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

/** The page in English, on a larger screen than the default. */
async function englishPage(app: RunningApp): Promise<Page> {
  const page = await harness.open(app);
  await page.setViewportSize({ width: 1100, height: 860 });
  await page.evaluate(() => localStorage.setItem("ormavel.language.v1", "en"));
  await page.reload();
  await expect.poll(() => paneIds(page), { timeout: 15_000 }).toHaveLength(1);
  return page;
}

/** Gives "Connect iPhone…" a key on the Keys tab (it has none of its own), then presses it. */
async function openPairingPanel(page: Page): Promise<void> {
  await page.locator(".titlebar-settings").click();
  await page.locator('.settings-tab[data-tab="keys"]').click();
  const action = page.locator('.settings-key-row[data-action="remote_pair"]');
  expect(await action.locator(".settings-row-label").innerText()).toBe("Connect iPhone…");
  await action.locator("button", { hasText: "Change" }).click();
  await page.keyboard.press("Control+Alt+I");
  await expect.poll(() => action.locator(".settings-key").innerText()).toBe("Ctrl+Alt+I");
  await page.keyboard.press("Escape");
  await expect.poll(() => page.locator(".settings-layer").count()).toBe(0);
  await page.keyboard.press("Control+Alt+I");
  await expect.poll(() => page.locator(".remote-panel").isVisible()).toBe(true);
}

/** The text of the panel's QR code, read from a picture of it. */
async function readQrCode(page: Page): Promise<string> {
  await expect.poll(() => page.locator(".remote-qr svg").count(), { timeout: 15_000 }).toBe(1);
  mkdirSync(resultsDir, { recursive: true });
  const file = path.join(resultsDir, "pairing-qr.png");
  await page.locator(".remote-qr").screenshot({ path: file });
  return execFileSync("zbarimg", ["--raw", "-q", "-Sbinary", file]).toString("utf8").replace(/\n$/, "");
}

/** Everything the phone has been sent of a session's screen, as text. */
const screenSeen = (phone: PhonePeer, id: number) =>
  phone.seen
    .filter((m) => (m.type === "output" || m.type === "snapshot") && m.id === id)
    .map((m) => Buffer.from(m.data as string, "base64").toString())
    .join("");

const row = (page: Page, label: string) =>
  page.locator(".remote-panel .settings-row", { hasText: label }).locator(".settings-row-control").innerText();

describe("pairing a phone", () => {
  it("shows the link as a QR code phones join with, lends the pane a phone's size, and closes the port on Stop sharing", async () => {
    const relay = await startFakeRelay();
    cleanup.push(() => relay.close());
    const app = await harness.start({
      env: {
        SHELL: "/bin/sh",
        ORMAVEL_MAC_NAME: MAC_NAME,
        ORMAVEL_TEST_REMOTE_BIND: "127.0.0.1",
        ORMAVEL_TEST_REMOTE_LAN_ADDRESS: "127.0.0.1",
        ORMAVEL_TEST_RELAY_URL: relay.url,
      },
    });
    const page = await englishPage(app);
    await waitForScreen(page, undefined, /[$#]\s*$/);
    await page.keyboard.type("echo desk-$((6*7))");
    await page.keyboard.press("Enter");
    await waitForScreen(page, undefined, /^desk-42$/m);
    await openPairingPanel(page);

    const link = await readQrCode(page);
    const pairing = parsePairingLink(link);
    expect(link).toMatch(/^ormavel:\/\/connect\?host=127\.0\.0\.1&port=\d+&token=/);
    expect(link).toMatch(/&fp=[0-9a-f]{64}$/);
    expect(pairing.name).toBe(MAC_NAME);
    expect(pairing.relay).toBe(relay.url);
    expect(await row(page, "Address")).toBe(`127.0.0.1:${pairing.port}`);
    expect(await row(page, "Token")).toBe(pairing.token);
    expect(await row(page, "Connected iPhones")).toBe("None");
    await expect.poll(() => row(page, "Over the internet"), { timeout: 15_000 }).toBe("Available");
    await screenshot(page, "pairing-panel.png");

    // The phone joins with what the QR code says, gets the desktop's screen and look, and types.
    const phone = await connectPhone(link);
    cleanup.push(() => phone.close());
    phone.send({ type: "ping" });
    const sessions = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 1, 10_000);
    const id = (sessions.sessions as { id: number }[])[0].id;
    await expect.poll(() => row(page, "Connected iPhones")).toBe("1 connected");
    phone.send({ type: "subscribe", id });
    const look = await phone.next((m) => m.type === "look" && m.id === id, 10_000);
    expect((look.look as { theme: { background: string } }).theme.background).toBe("#0b0e14");
    await expect.poll(() => screenSeen(phone, id)).toContain("desk-42");
    phone.send({ type: "input", id, data: Buffer.from("echo phone-$((6*7))\r").toString("base64") });
    await expect.poll(() => screenSeen(phone, id), { timeout: 15_000 }).toContain("phone-42");
    await waitForScreen(page, undefined, /^phone-42$/m);

    // A second phone, away from home: through the relay.
    const away = await connectPhoneViaRelay(link);
    cleanup.push(() => away.close());
    away.send({ type: "ping" });
    await away.next((m) => m.type === "sessions", 10_000);
    await expect.poll(() => row(page, "Connected iPhones")).toBe("2 connected");
    away.send({ type: "subscribe", id });
    away.send({ type: "input", id, data: Buffer.from("echo away-$((6*7))\r").toString("base64") });
    await expect.poll(() => screenSeen(away, id), { timeout: 15_000 }).toContain("away-42");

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
    await phone.next((m) => m.type === "unfit" && m.id === id, 10_000);

    // A pane of another window: that window answers with its screen and look; this one stays silent.
    const other = await harness.open(app, "w2");
    await waitForScreen(other, undefined, /[$#]\s*$/);
    await other.keyboard.type("echo other-$((6*7))");
    await other.keyboard.press("Enter");
    await waitForScreen(other, undefined, /^other-42$/m);
    const both = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 2, 10_000);
    const otherId = (both.sessions as { id: number }[]).find((s) => s.id !== id)!.id;
    phone.send({ type: "subscribe", id: otherId });
    await phone.next((m) => m.type === "look" && m.id === otherId, 10_000);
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
    const renewed = parsePairingLink(await readQrCode(page));
    expect(renewed.token).toBe(await row(page, "Token"));
    expect(renewed.room).not.toBe(pairing.room);

    // Stop sharing: the port refuses and the relay is told goodbye.
    await page.locator(".remote-panel button", { hasText: "Stop sharing" }).click();
    await expect.poll(() => page.locator(".remote-panel").count()).toBe(0);
    await expect.poll(() => refusesConnections("127.0.0.1", renewed.port)).toBe(true);
    await expect.poll(() => relay.state().openHosts).toBe(0);
    expect(relay.state().hostCloses.at(-1)?.code).toBe(1000);
    for (const secret of [pairing.token, renewed.token]) expect(app.stderr).not.toContain(secret);
  });
});
