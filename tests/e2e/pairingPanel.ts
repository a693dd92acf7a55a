// Sharing with a phone as a user does it, for end-to-end tests: the pairing panel opened by a key,
// its QR code read off a picture, its rows read as shown, and a test phone typing into a shell.
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, readlinkSync } from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect } from "vitest";
import { parsePairingLink, type Pairing, type PhonePeer } from "../support/phone_peer.mjs";
import { startPrivateKeyring } from "../support/private_keyring.mjs";
import { resultsDir, type Harness, type RunningApp } from "./harness";
import { paneIds } from "./workspacePage";

type Step = () => Promise<unknown> | unknown;

/** Steps run after each test of the file, the last added first. */
export function useCleanup(): (step: Step) => void {
  let steps: Step[] = [];
  afterEach(async () => {
    const own = steps.reverse();
    steps = [];
    for (const step of own) await step();
  });
  return (step) => void steps.push(step);
}

/** Sharing bound to loopback only, with a real shell, its relay link going to the given address. */
export const loopbackSharing = (relayUrl: string) => ({
  SHELL: "/bin/sh",
  ORMAVEL_TEST_REMOTE_BIND: "127.0.0.1",
  ORMAVEL_TEST_REMOTE_LAN_ADDRESS: "127.0.0.1",
  ORMAVEL_TEST_RELAY_URL: relayUrl,
});

/** A private Secret Service for the program's secrets, stopped after the test. */
export async function privateKeyringEnv(onCleanup: (step: Step) => void): Promise<Record<string, string>> {
  const keyring = await startPrivateKeyring();
  onCleanup(() => keyring.stop());
  return keyring.env;
}

/** The page in English, on a larger screen than the default. */
export async function englishPage(harness: Harness, app: RunningApp): Promise<Page> {
  const page = await harness.open(app);
  await page.setViewportSize({ width: 1100, height: 860 });
  await page.evaluate(() => localStorage.setItem("ormavel.language.v1", "en"));
  await page.reload();
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  return page;
}

/** Gives "Connect iPhone…" a key on the Keys tab (it has none of its own), then presses it. While
 * sharing is off the panel asks first: Enter presses its focused Start button unless start is false. */
export async function openPairingPanel(page: Page, { start = true } = {}): Promise<void> {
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
  const asking = page.getByTestId("remote-notice");
  await expect.poll(async () => (await asking.count()) + (await page.locator(".remote-qr").count())).toBe(1);
  if (!start || (await asking.count()) === 0) return;
  await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe("Start sharing");
  await page.keyboard.press("Enter");
  await expect.poll(() => page.locator(".remote-qr").count()).toBe(1);
}

/** The TCP ports a process listens on, read from /proc as `ss -ltnp` reads them. */
export function listeningPorts(pid: number): number[] {
  const sockets = new Set<string>();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const inode = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1];
      if (inode) sockets.add(inode);
    } catch {
      // closed while listed
    }
  }
  const ports: number[] = [];
  for (const table of ["tcp", "tcp6"]) {
    for (const line of readFileSync(`/proc/${pid}/net/${table}`, "utf8").split("\n").slice(1)) {
      const fields = line.trim().split(/\s+/);
      const listening = fields[3] === "0A";
      if (listening && sockets.has(fields[9])) ports.push(parseInt(fields[1].split(":")[1], 16));
    }
  }
  return ports.sort((a, b) => a - b);
}

/** The text of the panel's QR code, read from a picture of it saved under the given name. */
export async function readQrCode(page: Page, pictureName: string): Promise<string> {
  await expect.poll(() => page.locator(".remote-qr svg").count()).toBe(1);
  mkdirSync(resultsDir, { recursive: true });
  const file = path.join(resultsDir, pictureName);
  await page.locator(".remote-qr").screenshot({ path: file });
  return execFileSync("zbarimg", ["--raw", "-q", "-Sbinary", file]).toString("utf8").replace(/\n$/, "");
}

/** Opens the pairing panel by its key and reads the link off its QR code, as a phone's camera would. */
export async function openPairingLink(page: Page, pictureName: string): Promise<{ link: string; pairing: Pairing }> {
  await openPairingPanel(page);
  const link = await readQrCode(page, pictureName);
  return { link, pairing: parsePairingLink(link) };
}

/** What the pairing panel shows in the row with this label. */
export const panelRow = (page: Page, label: string) =>
  page.locator(".remote-panel .settings-row", { hasText: label }).locator(".settings-row-control").innerText();

/** Presses "Stop sharing"; the panel closes. */
export async function stopSharing(page: Page): Promise<void> {
  await page.locator(".remote-panel button", { hasText: "Stop sharing" }).click();
  await expect.poll(() => page.locator(".remote-panel").count()).toBe(0);
}

/** Everything the phone has been sent of a session's screen, as text. */
export const screenSeen = (phone: PhonePeer, id: number) =>
  phone.seen
    .filter((m) => (m.type === "output" || m.type === "snapshot") && m.id === id)
    .map((m) => Buffer.from(m.data as string, "base64").toString())
    .join("");

/** Joins, finds the one session, and shows that the phone's typing reaches its shell. */
export async function typeThrough(phone: PhonePeer, marker: string): Promise<void> {
  phone.send({ type: "ping" });
  const sessions = await phone.next((m) => m.type === "sessions" && (m.sessions as unknown[]).length === 1);
  const id = (sessions.sessions as { id: number }[])[0].id;
  phone.send({ type: "subscribe", id });
  phone.send({ type: "input", id, data: Buffer.from(`echo ${marker}-$((6*7))\r`).toString("base64") });
  await expect.poll(() => screenSeen(phone, id)).toContain(`${marker}-42`);
}
