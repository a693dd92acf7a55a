// Dictation in the assistant bar over a real microphone path: a private sound server whose silent
// speaker is the default microphone (PortAudio reaches it through ALSA), a speech synthesizer
// talking into it, and the speech model from a local stand-in for the download host.
import { existsSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { startFakeModelServer } from "../support/fake_model_server.mjs";
import { startPrivateAudio } from "../support/private_audio.mjs";
import { useHarness, type RunningApp } from "./harness";
import { paneIds, screenshot } from "./workspacePage";

const harness = useHarness();
// The page's default choice, "standard".
const MODEL_FILE = "ggml-small-q5_1.bin";
const MODEL_SIZE = 2_000_000;

let cleanup: (() => Promise<void> | void)[] = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

async function englishPage(app: RunningApp): Promise<Page> {
  const context = await (await harness.browser()).newContext({ locale: "en-US", viewport: { width: 1280, height: 800 } });
  await context.addInitScript(() => localStorage.setItem("ormavel.language.v1", "en"));
  const page = await context.newPage();
  await page.goto(app.pageUrl());
  await expect.poll(() => paneIds(page)).toHaveLength(1);
  return page;
}

const microphone = (page: Page) => page.getByRole("button", { name: "Speak to type (microphone)" });
const status = (page: Page) => page.locator("[data-testid=ai-bar] .ai-status").innerText();
const LISTENING = "Listening… press again to stop";

describe("voice input", () => {
  it("fetches the model on the first press and resumes a cut-off download on the next, records speech until the second press, and closes the microphone when the bar gives way to the palette", async () => {
    const audio = await startPrivateAudio();
    cleanup.push(() => audio.stop());
    const server = await startFakeModelServer();
    cleanup.push(() => server.close());
    const served = server.model(MODEL_FILE, MODEL_SIZE);

    const folders = await harness.folders();
    await audio.leadAlsaTo(folders.env.HOME);
    const table = path.join(folders.root, "voice-models.json");
    writeFileSync(table, JSON.stringify({ standard: { url: served.url, size: served.size, sha256: served.sha256, minBytes: 1_000_000 } }));
    const app = await harness.start({
      folders,
      env: {
        ...audio.env,
        ORMAVEL_TEST_VOICE_MODELS: table,
        // ALSA's plugins keep small allocations that are unloaded with them when the microphone
        // closes, so their leak reports name no module; the address checks stay on.
        ASAN_OPTIONS: "detect_leaks=0:abort_on_error=0",
      },
    });
    const page = await englishPage(app);
    const modelPath = path.join(folders.env.XDG_DATA_HOME, "com.ormavel.mac", "models", MODEL_FILE);
    const partPath = modelPath.replace(/\.bin$/, ".part");

    // A download cut off halfway: the page says so, and what arrived stays on disk.
    server.script(["truncate", "slow"]);
    await microphone(page).click();
    await expect.poll(() => status(page)).toBe(
      "Could not fetch the speech model. Check your connection and try again.",
    );
    const kept = statSync(partPath).size;
    expect(kept).toBeGreaterThan(0);
    expect(kept).toBeLessThan(MODEL_SIZE);
    await screenshot(page, "voice-download-cut.png");

    // The next press asks only for the rest, shows the download, checks the whole file and listens.
    await microphone(page).click();
    await expect.poll(() => status(page)).toMatch(/^Downloading the speech model… \d+%$/);
    await screenshot(page, "voice-downloading.png");
    await expect.poll(() => status(page)).toBe(LISTENING);
    expect(server.requests().map((request) => request.range)).toEqual([null, `bytes=${kept}-`]);
    expect(statSync(modelPath).size).toBe(MODEL_SIZE);
    expect(existsSync(partPath)).toBe(false);
    expect(await audio.recordings()).toBe(1);
    await screenshot(page, "voice-listening.png");

    // Speech, then the second press: the microphone closes and the recording is recognised. The
    // stand-in file has the model's magic and pinned hash but is no model: whisper.cpp refuses it,
    // the file is deleted and the page shows the recognition message.
    await audio.say("git status");
    await microphone(page).click();
    await expect.poll(() => status(page)).toBe("Could not recognize the audio. Please try again.");
    expect(await audio.recordings()).toBe(0);
    expect(existsSync(modelPath)).toBe(false);
    expect(await page.getByTestId("ai-input").inputValue()).toBe("");
    await screenshot(page, "voice-not-recognised.png");

    // Recording again (the deleted model is fetched anew), then the palette replaces the bar.
    await microphone(page).click();
    await expect.poll(() => status(page)).toBe(LISTENING);
    expect(await audio.recordings()).toBe(1);
    await page.keyboard.press("Control+Shift+Comma");
    await page.getByLabel("AI input").selectOption("palette");
    await expect.poll(() => audio.recordings()).toBe(0);
    expect(await microphone(page).count()).toBe(0);
  });
});
