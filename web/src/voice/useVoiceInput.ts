// One component's dictation: the first press makes sure the speech model is here and opens the
// microphone, the second press stops it and hands over the recognised text.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { L } from "../i18n/language";
import { loadAppPrefs } from "../settings/appPrefs";
import {
  downloadVoiceModel,
  listenVoiceDownload,
  startVoice,
  stopVoice,
  voiceModelReady,
  type VoiceModelKey,
} from "./voiceCommands";

export type DictationPhase =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "downloading"; percent: number }
  | { kind: "recording" }
  | { kind: "transcribing" }
  | { kind: "error"; message: string };

export interface VoiceInput {
  phase: DictationPhase;
  recording: boolean;
  busy: boolean;
  /** Settles when this step of the dictation is over; never rejects. */
  toggle(onText: (text: string) => void, language: string): Promise<void>;
  reset(): void;
}

const IDLE: DictationPhase = { kind: "idle" };
const BUSY_KINDS = new Set<DictationPhase["kind"]>(["checking", "downloading", "transcribing"]);

const isBusy = (phase: DictationPhase) => BUSY_KINDS.has(phase.kind);
const chosenModel = (): VoiceModelKey => loadAppPrefs().voiceModel;

const recognitionFailed = () =>
  L("音声を認識できませんでした。もう一度お試しください。", "Could not recognize the audio. Please try again.");
const downloadFailed = () =>
  L(
    "音声認識の準備を取り寄せられませんでした。通信を確かめて、もう一度お試しください。",
    "Could not fetch the speech model. Check your connection and try again.",
  );
const microphoneFailed = () =>
  L(
    "マイクを使えませんでした。サウンドの設定（PipeWire／PulseAudio）で、マイクがつながっていて入力に選ばれているか確かめてください。",
    "Could not use the microphone. Check in the sound settings (PipeWire or PulseAudio) that a microphone is connected and chosen as the input.",
  );

/** Ends a recording nobody will read: the microphone closes, the words are dropped. */
function dropRecording(): void {
  stopVoice("", chosenModel()).catch(() => {});
}

export function useVoiceInput(): VoiceInput {
  const [phase, setPhaseState] = useState<DictationPhase>(IDLE);
  // The phase as of now, for presses and events that come before the next render.
  const current = useRef<DictationPhase>(IDLE);
  const mounted = useRef(true);

  const setPhase = useCallback((next: DictationPhase) => {
    current.current = next;
    setPhaseState(next);
  }, []);

  const reset = useCallback(() => {
    // A recording the user can no longer see must not keep the microphone open.
    if (current.current.kind === "recording") dropRecording();
    setPhase(IDLE);
  }, [setPhase]);

  // The row going away (the palette replaces the bar) or the window closing ends a recording.
  useEffect(() => {
    mounted.current = true;
    window.addEventListener("pagehide", reset);
    return () => {
      mounted.current = false;
      window.removeEventListener("pagehide", reset);
      reset();
    };
  }, [reset]);

  const stopAndRead = useCallback(
    async (onText: (text: string) => void, language: string, model: VoiceModelKey) => {
      setPhase({ kind: "transcribing" });
      try {
        const text = await stopVoice(language, model);
        setPhase(IDLE);
        const words = typeof text === "string" ? text.trim() : "";
        if (words !== "") onText(words);
      } catch {
        setPhase({ kind: "error", message: recognitionFailed() });
      }
    },
    [setPhase],
  );

  /** Whether the model is on disk afterwards; the phase shows the download while it runs. */
  const fetchModel = useCallback(
    async (model: VoiceModelKey): Promise<boolean> => {
      setPhase({ kind: "downloading", percent: 0 });
      let stopListening = () => {};
      try {
        stopListening = await listenVoiceDownload((percent) => {
          if (current.current.kind === "downloading") setPhase({ kind: "downloading", percent });
        });
      } catch {
        // Without progress the download still runs.
      }
      try {
        await downloadVoiceModel(model);
        return true;
      } catch {
        setPhase({ kind: "error", message: downloadFailed() });
        return false;
      } finally {
        stopListening();
      }
    },
    [setPhase],
  );

  const toggle = useCallback(
    async (onText: (text: string) => void, language: string) => {
      if (isBusy(current.current)) return;
      const model = chosenModel();
      if (current.current.kind === "recording") return stopAndRead(onText, language, model);

      setPhase({ kind: "checking" });
      const ready = await voiceModelReady(model).then(
        (answer) => answer === true,
        () => false,
      );
      if (!ready && !(await fetchModel(model))) return;
      try {
        await startVoice();
      } catch {
        setPhase({ kind: "error", message: microphoneFailed() });
        return;
      }
      // The component went away while the microphone opened: nobody could stop it any more.
      if (!mounted.current) return dropRecording();
      setPhase({ kind: "recording" });
    },
    [fetchModel, setPhase, stopAndRead],
  );

  return useMemo(
    () => ({ phase, recording: phase.kind === "recording", busy: isBusy(phase), toggle, reset }),
    [phase, toggle, reset],
  );
}
