import { act, useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

interface Call {
  cmd: string;
  args: Record<string, unknown>;
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}
const calls: Call[] = [];
const progressListeners = new Set<(payload: unknown) => void>();
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  invoke: (cmd: string, args: Record<string, unknown> = {}) =>
    new Promise((resolve, reject) => calls.push({ cmd, args, resolve, reject })),
  listen: (event: string, handler: (payload: unknown) => void) => {
    if (event === "voice://download") progressListeners.add(handler);
    return Promise.resolve(() => progressListeners.delete(handler));
  },
}));

const { applyLanguage } = await import("../i18n/language");
const { useEnglishRoot } = await import("../settings/panelTestKit");
const { useVoiceInput } = await import("./useVoiceInput");
const { VoiceButton, appendDictated, dictationStatus } = await import("./VoiceButton");
type VoiceInput = import("./useVoiceInput").VoiceInput;

const page = useEnglishRoot();
let voice: VoiceInput;

/** An input row as the assistant has it: the field, the microphone and the status text. */
function InputRow({ typed }: { typed: string }) {
  voice = useVoiceInput();
  const [text, setText] = useState(typed);
  return (
    <div>
      <input value={text} onChange={(event) => setText(event.target.value)} />
      <VoiceButton voice={voice} onText={(words) => setText((before) => appendDictated(before, words))} />
      <span data-testid="status">{dictationStatus(voice.phase)}</span>
    </div>
  );
}

async function mount(typed = "", language = "en") {
  await applyLanguage(language);
  await page.render(<InputRow typed={typed} />);
}

const button = () => page.host.querySelector<HTMLButtonElement>("[data-testid=voice-button]")!;
const status = () => page.host.querySelector("[data-testid=status]")!.textContent;
const input = () => page.host.querySelector("input")!.value;
const press = () => act(async () => button().click());
const commands = () => calls.map((call) => call.cmd);

/** Answers the oldest open call of a command (a rejection for an Error). */
async function answer(cmd: string, value: unknown) {
  const index = calls.findIndex((call) => call.cmd === cmd && !("answered" in call));
  expect(index, `an open ${cmd} call`).toBeGreaterThanOrEqual(0);
  const call = calls[index];
  Object.assign(call, { answered: true });
  await act(async () => (value instanceof Error ? call.reject(value.message) : call.resolve(value)));
}

const progress = (payload: unknown) => act(() => progressListeners.forEach((listener) => listener(payload)));
const storeVoiceModel = (voiceModel: unknown) =>
  localStorage.setItem("ormavel.app-prefs.v1", JSON.stringify({ voiceModel }));

beforeEach(() => {
  calls.length = 0;
  progressListeners.clear();
});

describe("dictation", () => {
  it("downloads a missing model with its percentage, listens, then appends the recognised words after one space", async () => {
    storeVoiceModel("fast");
    await mount("commit");
    await press();
    expect(status()).toBe("Getting ready…");
    expect(calls[0].args).toEqual({ model: "fast" });
    await answer("voice_model_ready", false);
    expect(status()).toBe("Downloading the speech model… 0%");
    await progress(12);
    await progress(100);
    expect(status()).toBe("Downloading the speech model… 100%");
    await answer("voice_download_model", null);
    // Progress after the download ended changes nothing while the microphone opens.
    await progress(40);
    expect(status()).toBe("Downloading the speech model… 100%");
    expect(progressListeners.size).toBe(0);
    await answer("voice_start", null);
    expect(status()).toBe("Listening… press again to stop");
    expect(button().getAttribute("aria-pressed")).toBe("true");
    await press();
    expect(status()).toBe("Turning it into text…");
    expect(calls.at(-1)!.args).toEqual({ language: "en", model: "fast" });
    await answer("voice_stop", "  all changes \n");
    expect(status()).toBe("");
    expect(input()).toBe("commit all changes");
    expect(commands()).toEqual(["voice_model_ready", "voice_download_model", "voice_start", "voice_stop"]);
  });

  // Each row: the answers in order of the calls the hook makes, then what the user sees.
  it.each([
    {
      name: "a present model goes straight to listening",
      answers: [["voice_model_ready", true], ["voice_start", null], "press", ["voice_stop", "git status"]],
      status: "",
      typed: "git status",
    },
    {
      name: "a failed readiness check counts as missing",
      answers: [["voice_model_ready", new Error("x")], ["voice_download_model", null], ["voice_start", null]],
      status: "Listening… press again to stop",
      typed: "",
    },
    {
      name: "a failed download",
      answers: [["voice_model_ready", false], ["voice_download_model", new Error("ダウンロード失敗: 404")]],
      status: "Could not fetch the speech model. Check your connection and try again.",
      typed: "",
    },
    {
      name: "a microphone that will not open",
      answers: [["voice_model_ready", true], ["voice_start", new Error("マイクが見つかりません")]],
      status: "Could not use the microphone. Check in the sound settings (PipeWire or PulseAudio) that a microphone is connected and chosen as the input.",
      typed: "",
    },
    {
      name: "a failed recognition",
      answers: [["voice_model_ready", true], ["voice_start", null], "press", ["voice_stop", new Error("音声認識モデルが未取得です")]],
      status: "Could not recognize the audio. Please try again.",
      typed: "",
    },
    {
      name: "only spaces recognised",
      answers: [["voice_model_ready", true], ["voice_start", null], "press", ["voice_stop", "   "]],
      status: "",
      typed: "",
    },
    {
      name: "a recognition that is not text",
      answers: [["voice_model_ready", true], ["voice_start", null], "press", ["voice_stop", 42]],
      status: "",
      typed: "",
    },
  ] as const)("$name", async ({ answers, status: shown, typed }) => {
    await mount();
    await press();
    for (const step of answers) {
      if (step === "press") await press();
      else await answer(step[0], step[1]);
    }
    expect(status()).toBe(shown);
    expect(input()).toBe(typed);
    expect(calls.filter((call) => !("answered" in call))).toEqual([]);
  });

  it("shows its messages in the page's language", async () => {
    await mount("", "ja");
    await press();
    await answer("voice_model_ready", false);
    expect(status()).toBe("音声認識の準備をダウンロード中… 0%");
    await answer("voice_download_model", new Error("x"));
    expect(status()).toBe("音声認識の準備を取り寄せられませんでした。通信を確かめて、もう一度お試しください。");
  });

  it("after a failed download the next press checks again and starts the download from 0%", async () => {
    await mount();
    await press();
    await answer("voice_model_ready", false);
    await progress(57);
    await answer("voice_download_model", new Error("ダウンロード読み取り失敗: x"));
    await progress(80);
    expect(status()).toBe("Could not fetch the speech model. Check your connection and try again.");
    await press();
    await answer("voice_model_ready", false);
    expect(status()).toBe("Downloading the speech model… 0%");
    expect(commands()).toEqual(["voice_model_ready", "voice_download_model", "voice_model_ready", "voice_download_model"]);
  });

  it.each([["50"], [-1], [101], [Number.NaN], [null], [{ percent: 5 }]])("ignores the progress payload %j", async (payload) => {
    await mount();
    await press();
    await answer("voice_model_ready", false);
    await progress(30);
    await progress(payload);
    expect(status()).toBe("Downloading the speech model… 30%");
  });

  it("does nothing on presses while checking, downloading or transcribing", async () => {
    await mount();
    const pressWhileBusy = async () => {
      expect(button().disabled).toBe(true);
      const before = calls.length;
      await act(() => voice.toggle(() => {}, "en"));
      expect(calls.length).toBe(before);
    };
    await press();
    await pressWhileBusy();
    await answer("voice_model_ready", false);
    await pressWhileBusy();
    await answer("voice_download_model", null);
    await answer("voice_start", null);
    expect(button().disabled).toBe(false);
    await press();
    await pressWhileBusy();
    await answer("voice_stop", "ok");
    expect(input()).toBe("ok");
  });

  it("asks the stop for the model chosen during the recording, and falls back to the standard model for a stored value it does not know", async () => {
    storeVoiceModel("large");
    await mount();
    await press();
    expect(calls[0].args).toEqual({ model: "standard" });
    await answer("voice_model_ready", true);
    await answer("voice_start", null);
    storeVoiceModel("accurate");
    await press();
    expect(calls.at(-1)!.args).toEqual({ language: "en", model: "accurate" });
  });

  it("closes the microphone when the row goes away while recording, or while the microphone was still opening", async () => {
    await mount();
    await press();
    await answer("voice_model_ready", true);
    await answer("voice_start", null);
    page.remount();
    expect(commands().at(-1)).toBe("voice_stop");

    calls.length = 0;
    await mount();
    await press();
    await answer("voice_model_ready", true);
    page.remount();
    expect(commands()).toEqual(["voice_model_ready", "voice_start"]);
    await answer("voice_start", null);
    expect(commands()).toEqual(["voice_model_ready", "voice_start", "voice_stop"]);

    calls.length = 0;
    await mount();
    page.remount();
    expect(commands()).toEqual([]);
  });

  it("closes the microphone when the window closes while recording", async () => {
    await mount();
    window.dispatchEvent(new Event("pagehide"));
    expect(commands()).toEqual([]);
    await press();
    await answer("voice_model_ready", true);
    await answer("voice_start", null);
    await act(() => window.dispatchEvent(new Event("pagehide")));
    expect(commands().at(-1)).toBe("voice_stop");
    expect(status()).toBe("");
  });

  it("reset during a download shows nothing, and the download's further progress does not bring it back", async () => {
    await mount();
    await press();
    await answer("voice_model_ready", false);
    await progress(10);
    act(() => voice.reset());
    await progress(20);
    expect(status()).toBe("");
  });

  it("reset while recording closes the microphone and shows nothing", async () => {
    await mount();
    await press();
    await answer("voice_model_ready", true);
    await answer("voice_start", null);
    act(() => voice.reset());
    expect(status()).toBe("");
    expect(commands().at(-1)).toBe("voice_stop");
    expect(button().getAttribute("aria-pressed")).toBe("false");
  });
});

describe("appendDictated", () => {
  it.each([
    ["", "git status", "git status"],
    ["   ", "git status", "git status"],
    ["commit", "all changes", "commit all changes"],
    ["commit  ", "all changes", "commit all changes"],
    ["コミット", "して", "コミット して"],
  ])("%j + %j → %j", (typed, words, result) => {
    expect(appendDictated(typed, words)).toBe(result);
  });
});
