import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useEnglishRoot } from "../settings/panelTestKit";
import { AiErrorCard } from "./AiErrorCard";

const page = useEnglishRoot();
afterEach(() => vi.useRealTimers());

const START = "Start the local AI and try again";
const startButton = () => [...page.host.querySelectorAll("button")].find((b) => b.textContent === START || b.textContent === "Starting the local AI…");
const message = () => page.host.querySelector(".ai-error-message")?.textContent;

/** Native commands whose ping answers true from the given time on (never when absent). */
function localAi({ installed = true, readyAtMs, startFails }: { installed?: boolean; readyAtMs?: number; startFails?: string }) {
  const t0 = Date.now();
  return {
    pings: [] as number[],
    ollamaInstalled: vi.fn(async () => installed),
    ollamaStart: vi.fn(async () => {
      if (startFails) throw startFails;
    }),
    async ollamaPing(baseUrl: string) {
      expect(baseUrl).toBe("http://127.0.0.1:9");
      const at = Date.now() - t0;
      this.pings.push(at);
      return readyAtMs !== undefined && at >= readyAtMs;
    },
  };
}

async function show(provider: string, commands: ReturnType<typeof localAi>, onRetry = vi.fn()) {
  await page.render(
    <AiErrorCard message="connection refused" provider={provider} baseUrl="http://127.0.0.1:9" commands={commands} onRetry={onRetry} onClose={() => {}} />,
  );
  await act(async () => {});
  return onRetry;
}

const elapse = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

describe("starting the local AI from the error card", () => {
  it.each([
    ["claude", true],
    ["proxy", true],
    ["ollama", false],
  ])("offers no start with the provider %s or without an installed Ollama (installed %s)", async (provider, installed) => {
    await show(provider, localAi({ installed }));
    expect(startButton()).toBeUndefined();
    expect(message()).toBe("connection refused");
  });

  it("pings every 700 ms and retries once when the AI answers at 1.4 s", async () => {
    vi.useFakeTimers();
    const commands = localAi({ readyAtMs: 1400 });
    const onRetry = await show("ollama", commands);
    await act(async () => startButton()!.click());
    expect(startButton()!.disabled).toBe(true);
    expect(startButton()!.textContent).toBe("Starting the local AI…");
    await elapse(5000);
    expect(commands.pings).toEqual([700, 1400]);
    expect(onRetry).toHaveBeenCalledTimes(1);
    expect(startButton()!.disabled).toBe(false);
  });

  it("gives up only after the last ping, up to 700 ms past 20 s, answered false", async () => {
    vi.useFakeTimers();
    const commands = localAi({});
    const onRetry = await show("ollama", commands);
    await act(async () => startButton()!.click());
    await elapse(20_000);
    expect(message()).toBe("connection refused");
    await elapse(700);
    expect(commands.pings.at(-1)).toBe(20_300);
    expect(commands.pings.length).toBe(29);
    expect(message()).toBe("Waited for it to start, but got no response");
    expect(onRetry).not.toHaveBeenCalled();
    expect(startButton()!.disabled).toBe(false);
  });

  it("shows a failed start's own message", async () => {
    const commands = localAi({ startFails: "ollama: permission denied" });
    await show("ollama", commands);
    await act(async () => startButton()!.click());
    expect(message()).toBe("ollama: permission denied");
    expect(commands.pings).toEqual([]);
  });
});
