// The native voice commands as the dictation calls them.
import { invoke, listen } from "../bridge";

export type VoiceModelKey = "fast" | "standard" | "accurate";

export const VOICE_DOWNLOAD_EVENT = "voice://download";

export const voiceModelReady = (model: VoiceModelKey) => invoke<boolean>("voice_model_ready", { model });
export const downloadVoiceModel = (model: VoiceModelKey) => invoke<null>("voice_download_model", { model });
export const startVoice = () => invoke<null>("voice_start");
export const stopVoice = (language: string, model: VoiceModelKey) => invoke<string>("voice_stop", { language, model });

/** Each download percentage the core announces; payloads that are not a percentage are left out. */
export function listenVoiceDownload(onPercent: (percent: number) => void): Promise<() => void> {
  return listen<unknown>(VOICE_DOWNLOAD_EVENT, (payload) => {
    if (typeof payload === "number" && Number.isFinite(payload) && payload >= 0 && payload <= 100) onPercent(payload);
  });
}
