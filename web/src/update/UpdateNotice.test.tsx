import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { mountPerTest } from "../testing/mountPerTest";

const calls: string[] = [];
let checkAnswer: () => Promise<unknown>;
let installAnswer: () => Promise<unknown>;
let progress: ((payload: unknown) => void) | null = null;
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  invoke: (command: string) => {
    calls.push(command);
    if (command === "update_check") return checkAnswer();
    if (command === "update_download_and_install") return installAnswer();
    return Promise.resolve(null);
  },
  listen: (_event: string, handler: (payload: unknown) => void) => {
    progress = handler;
    return Promise.resolve(() => {
      progress = null;
    });
  },
}));

const view = mountPerTest();

async function render(checks: boolean) {
  const { UpdateNotice } = await import("./UpdateNotice");
  const { LangProvider } = await import("../i18n/LangProvider");
  await (await import("../i18n/language")).applyLanguage("en");
  await act(async () => view.root.render(<LangProvider><UpdateNotice checks={checks} /></LangProvider>));
}

const notice = () => view.host.querySelector<HTMLElement>("[data-testid=update-notice]");
const button = (text: string) => [...view.host.querySelectorAll("button")].find((b) => b.textContent === text)!;
const click = async (text: string) => act(async () => button(text).click());
const send = (payload: unknown) => act(() => progress?.(payload));

beforeEach(() => {
  calls.length = 0;
  checkAnswer = () => Promise.resolve({ version: "0.2.0", notes: "" });
  installAnswer = () => Promise.resolve(null);
});

describe("update notice", () => {
  it("offers a newer version, shows the download's progress, then offers the restart; Later hides it", async () => {
    await render(true);
    expect(notice()?.textContent).toContain("Version 0.2.0 is available");
    await click("Update now");
    expect(notice()?.textContent).toBe("Downloading… 0%");
    send({ event: "started", contentLength: 400 });
    send({ event: "progress", chunkLength: 100 });
    expect(notice()?.textContent).toBe("Downloading… 25%");
    send({ event: "finished" });
    expect(notice()?.textContent).toContain("The update is ready. Restart to apply it (your open terminals will close).");
    expect(progress).toBeNull();
    await click("Later");
    expect(notice()).toBeNull();
  });

  it.each([
    ["a failure event", false],
    ["a refused call", true],
  ])("shows the error after %s, and Close hides it", async (_name, refused) => {
    await render(true);
    if (refused) installAnswer = () => Promise.reject(new Error("busy"));
    await click("Update now");
    if (!refused) send({ event: "failed", message: "bad signature" });
    expect(notice()?.textContent).toContain("The update failed");
    await act(async () => view.host.querySelector<HTMLButtonElement>("button[title=Close]")!.click());
    expect(notice()).toBeNull();
  });

  it.each([
    ["no update", () => Promise.resolve(null)],
    ["a failed check", () => Promise.reject(new Error("offline"))],
    ["a malformed answer", () => Promise.resolve({ version: 2 })],
  ])("shows nothing for %s", async (_name, answer) => {
    checkAnswer = answer;
    await render(true);
    expect(notice()).toBeNull();
  });

  it("never checks in a window that does not check", async () => {
    await render(false);
    expect(calls).toEqual([]);
    expect(notice()).toBeNull();
  });
});
