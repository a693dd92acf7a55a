import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangProvider } from "../i18n/LangProvider";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import RemotePairPanel from "./RemotePairPanel";
import { fakeBridge } from "./testing/fakeBridge";

vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  ...(await import("./testing/fakeBridge")).fakeBridgeModule,
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const FIRST = {
  host: "192.168.1.20",
  port: 50123,
  token: "tok-1",
  room: "room-1",
  relay: "wss://relay.example",
  url: "ormavel://pair?x=1",
};
const SECOND = { ...FIRST, token: "tok-2", room: "room-2", url: "ormavel://pair?x=2" };

let host: HTMLDivElement;
let root: Root;
let closed: number;
let answers: Record<string, () => Promise<unknown>>;
/** What sharing runs with; none until it is started. */
let sharing: unknown;

beforeEach(async () => {
  fakeBridge.reset();
  sharing = null;
  answers = {
    remote_start: async () => (sharing = FIRST),
    remote_status: async () => ({ info: sharing, clients: 2, relay_online: true }),
    remote_reset_pairing: async () => SECOND,
  };
  fakeBridge.answer = (command) => answers[command]?.() ?? Promise.resolve(null);
  closed = 0;
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  await applyLanguage("en");
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  resetLanguageForTest();
});

async function open() {
  await act(async () =>
    root.render(
      <LangProvider>
        <RemotePairPanel onClose={() => closed++} />
      </LangProvider>,
    ),
  );
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const text = () => host.textContent ?? "";
const button = (label: string, within: ParentNode = host) => {
  const found = [...within.querySelectorAll("button")].find((b) => b.textContent === label);
  if (!found) throw new Error(`no button ${label}`);
  return found;
};
const confirmation = () => host.querySelector('[role="alertdialog"]');
const click = (el: HTMLElement) => act(async () => el.click());
const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
const row = (label: string) =>
  [...host.querySelectorAll(".settings-row")].find((r) => r.querySelector(".settings-row-label")?.textContent === label)
    ?.querySelector(".settings-row-control")?.textContent;

/** Opens the panel while sharing is off and presses Start. */
async function openAndStart() {
  await open();
  await settle();
  await click(button("Start sharing"));
  await settle();
}

describe("the pairing panel", () => {
  it("says that sharing opens a port on the local network and starts it only on Start", async () => {
    await open();
    await settle();
    expect(fakeBridge.calls.map(([name]) => name)).toEqual(["remote_status"]);
    expect(host.querySelector('[data-testid="remote-notice"]')?.textContent).toBe(
      "Sharing opens a port on your local network, so devices on the same network can connect to this computer. Only an iPhone that scans the QR code gets in.",
    );
    expect(document.activeElement).toBe(button("Start sharing"));
    expect(host.querySelector(".remote-qr")).toBeNull();
    await click(button("Start sharing"));
    await settle();
    expect(fakeBridge.calls.map(([name]) => name)).toEqual(["remote_status", "remote_start", "remote_status"]);
    expect(host.querySelector('[data-testid="remote-notice"]')).toBeNull();
    expect(host.querySelector(".remote-qr svg")).not.toBeNull();
  });

  it("shows sharing that already runs at once, without asking", async () => {
    sharing = FIRST;
    await open();
    await settle();
    expect(fakeBridge.calls.map(([name]) => name)).toEqual(["remote_status"]);
    expect(host.querySelector('[data-testid="remote-notice"]')).toBeNull();
    expect(row("Token")).toBe("tok-1");
  });

  it("says why a relay the program refuses is not used", async () => {
    answers.remote_start = async () => ({ ...FIRST, relay: "" });
    await openAndStart();
    expect(row("Over the internet")).toBe("Unavailable (the relay address is unencrypted ws:// pointing off this computer)");
    act(() => fakeBridge.emit("remote://relay", true));
    expect(row("Over the internet")).toBe("Unavailable (the relay address is unencrypted ws:// pointing off this computer)");
  });

  it("starts sharing and shows the QR code, the counts and the data to type by hand", async () => {
    await openAndStart();
    expect(host.querySelector('.remote-qr[aria-label="Pairing QR code"] svg')).not.toBeNull();
    expect(row("Connected iPhones")).toBe("2 connected");
    expect(row("Over the internet")).toBe("Available");
    expect([row("Address"), row("Token"), row("Room")]).toEqual(["192.168.1.20:50123", "tok-1", "room-1"]);
    act(() => fakeBridge.emit("remote://clients", 0));
    act(() => fakeBridge.emit("remote://relay", false));
    expect(row("Connected iPhones")).toBe("None");
    expect(row("Over the internet")).toBe("Connecting to relay…");
  });

  it("says when there is no LAN address", async () => {
    answers.remote_start = async () => ({ ...FIRST, host: "" });
    await openAndStart();
    expect(row("Address")).toBe("(no LAN address found)");
  });

  it("shows a failed start in red and nothing else", async () => {
    answers.remote_start = () => Promise.reject("ポートを開けません");
    await openAndStart();
    expect(host.querySelector(".remote-error")?.textContent).toBe("ポートを開けません");
    expect(host.querySelector(".remote-qr")).toBeNull();
    expect(text()).not.toContain("Stop sharing");
  });

  it("re-pairs only once confirmed, and shows the new pairing with no phone", async () => {
    await openAndStart();
    await click(button("Re-pair"));
    await click(button("Cancel", confirmation()!));
    expect(confirmation()).toBeNull();
    expect(fakeBridge.callsOf("remote_reset_pairing")).toHaveLength(0);
    expect(row("Token")).toBe("tok-1");

    await click(button("Re-pair"));
    await click(button("Re-pair", confirmation()!));
    expect(confirmation()).toBeNull();
    expect(fakeBridge.callsOf("remote_reset_pairing")).toHaveLength(1);
    expect([row("Token"), row("Room"), row("Connected iPhones")]).toEqual(["tok-2", "room-2", "None"]);
  });

  it("shows a failed re-pair in red and keeps the panel", async () => {
    answers.remote_reset_pairing = () => Promise.reject("鍵を保存できません");
    await openAndStart();
    await click(button("Re-pair"));
    await click(button("Re-pair", confirmation()!));
    expect(host.querySelector(".remote-error")?.textContent).toBe("鍵を保存できません");
    expect(closed).toBe(0);
  });

  it("lets Escape close the confirmation first, then the panel", async () => {
    await openAndStart();
    await click(button("Re-pair"));
    escape();
    expect(confirmation()).toBeNull();
    expect(closed).toBe(0);
    escape();
    expect(closed).toBe(1);
  });

  it.each<[string, () => HTMLElement]>([
    ["the close button", () => host.querySelector<HTMLElement>('button[title="Close"]')!],
    ["the backdrop", () => host.querySelector<HTMLElement>('[data-testid="remote-layer"]')!],
  ])("closes with %s and keeps sharing", async (_name, target) => {
    await openAndStart();
    await act(async () => void target().dispatchEvent(new MouseEvent(target().tagName === "BUTTON" ? "click" : "mousedown", { bubbles: true })));
    expect(closed).toBe(1);
    expect(fakeBridge.callsOf("remote_stop")).toHaveLength(0);
  });

  it("stops sharing and closes", async () => {
    answers.remote_stop = () => Promise.reject("already stopped");
    await openAndStart();
    await click(button("Stop sharing"));
    await settle();
    expect(fakeBridge.callsOf("remote_stop")).toHaveLength(1);
    expect(closed).toBe(1);
  });
});
