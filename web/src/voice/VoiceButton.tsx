// The assistant's microphone button and the dictation's line in its status text.
import { useL } from "../i18n/LangProvider";
import { L, Lf } from "../i18n/language";
import type { DictationPhase, VoiceInput } from "./useVoiceInput";

/** The recognised words after what was typed, one space between; alone when nothing was typed. */
export function appendDictated(typed: string, words: string): string {
  return typed.trim() === "" ? words : `${typed.trimEnd()} ${words}`;
}

/** What the status text says about the dictation; null when there is nothing to say. */
export function dictationStatus(phase: DictationPhase): string | null {
  switch (phase.kind) {
    case "idle":
      return null;
    case "checking":
      return L("準備を確認しています…", "Getting ready…");
    case "downloading":
      return Lf("音声認識の準備をダウンロード中… %d%%", "Downloading the speech model… %d%%", Math.floor(phase.percent));
    case "recording":
      return L("聞いています… もう一度押すと止めます", "Listening… press again to stop");
    case "transcribing":
      return L("文字にしています…", "Turning it into text…");
    case "error":
      return phase.message;
  }
}

export function VoiceButton({ voice, onText, className }: { voice: VoiceInput; onText(words: string): void; className?: string }) {
  const { lang } = useL();
  const hint = L("話しかけて入力（マイク）", "Speak to type (microphone)");
  return (
    <button
      type="button"
      className={className}
      title={hint}
      aria-label={hint}
      aria-pressed={voice.recording}
      disabled={voice.busy}
      data-testid="voice-button"
      onClick={() => void voice.toggle(onText, lang)}
    >
      🎤
    </button>
  );
}
