// The Notifications tab: whether and how panes notify, the two sounds, where notices appear and the
// silence that counts as waiting.
import { useEffect, useState } from "react";
import { useL } from "../i18n/LangProvider";
import { Choice, SettingsGroup, SettingsRow, Switch } from "../settings/SettingsGroup";
import { PLACEMENTS, type Placement } from "./notifySettings";
import { FALLBACK_SOUNDS, listSounds, playSound, soundGroups } from "./soundList";
import { useNotifySettings } from "./useNotifySettings";

type Pair = readonly [ja: string, en: string];

const PLACEMENT_LABELS: Readonly<Record<Placement, Pair>> = {
  system: ["デスクトップの通知", "Desktop notifications"],
  "top-right": ["画面の右上", "Top right of the screen"],
  "bottom-right": ["画面の右下", "Bottom right of the screen"],
  "top-left": ["画面の左上", "Top left of the screen"],
  "bottom-left": ["画面の左下", "Bottom left of the screen"],
};
const IDLE_CHOICES = [0, 3, 5, 10, 20, 30, 60];

function SoundPicker({ label, value, sounds, disabled, onChange }: { label: string; value: string; sounds: readonly string[]; disabled: boolean; onChange(name: string): void }) {
  const { L } = useL();
  const { own, others } = soundGroups(sounds, value);
  const options = (names: string[]) => names.map((name) => <option key={name} value={name}>{name}</option>);
  return (
    <span className="settings-sound">
      <select aria-label={label} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
        {own.length > 0 && <optgroup label={L("Ormavel の音", "Ormavel sounds")}>{options(own)}</optgroup>}
        <optgroup label={L("システムの音", "System sounds")}>{options(others)}</optgroup>
      </select>
      <button type="button" disabled={disabled} title={L("この音を鳴らす", "Play this sound")} onClick={() => playSound(value)}>
        {`▶ ${L("試聴", "Play")}`}
      </button>
    </span>
  );
}

export function NotifyTab() {
  const { L, Lf, Lpair } = useL();
  const [settings, update] = useNotifySettings();
  const [sounds, setSounds] = useState<readonly string[]>(FALLBACK_SOUNDS);
  useEffect(() => {
    let open = true;
    void listSounds().then((names) => open && setSounds(names));
    return () => {
      open = false;
    };
  }, []);
  const off = !settings.enabled;
  const silent = off || !settings.sound;
  const choose = (field: "askSound" | "doneSound") => (name: string) => {
    update({ [field]: name });
    playSound(name);
  };
  const labels = {
    enabled: L("応答待ちを知らせる", "Notify when waiting"),
    sound: L("通知音を鳴らす", "Play a sound"),
    askSound: L("確認待ちの音", "Sound when waiting"),
    doneSound: L("完了の音", "Sound when finished"),
    placement: L("通知の表示場所", "Where notifications appear"),
    idle: L("出力が止まったら知らせる", "Notify when output stops"),
  };

  return (
    <>
      <SettingsGroup
        footer={L(
          "AI（Claude Code 等）が確認を求めたとき・処理が終わったときに、デスクトップの通知でお知らせします。画面に出ているターミナルでは鳴りません（見えているものを知らせる意味がないため）。確認待ちと完了で別の音を選べるので、画面を見なくても聞き分けられます。音はサウンドのフォルダ（~/.local/share/sounds・/usr/share/sounds）にあるものから選びます（自分で足した音もここに並びます）。",
          "Sends a desktop notification when an AI (Claude Code and friends) asks for confirmation or finishes a task. Terminals you are looking at stay silent, since there is nothing to tell you about. Pick a different sound for confirmation and completion, so you can tell them apart without looking. Sounds come from the sound folders (~/.local/share/sounds, /usr/share/sounds), including any you added yourself.",
        )}
      >
        <SettingsRow label={labels.enabled}>
          <Switch label={labels.enabled} checked={settings.enabled} onChange={(enabled) => update({ enabled })} />
        </SettingsRow>
        <SettingsRow label={labels.sound}>
          <Switch label={labels.sound} checked={settings.sound} disabled={off} onChange={(sound) => update({ sound })} />
        </SettingsRow>
        <SettingsRow label={labels.askSound}>
          <SoundPicker label={labels.askSound} value={settings.askSound} sounds={sounds} disabled={silent} onChange={choose("askSound")} />
        </SettingsRow>
        <SettingsRow label={labels.doneSound}>
          <SoundPicker label={labels.doneSound} value={settings.doneSound} sounds={sounds} disabled={silent} onChange={choose("doneSound")} />
        </SettingsRow>
      </SettingsGroup>

      <SettingsGroup
        footer={L(
          "画面の隅を選ぶと、デスクトップの通知ではなく Ormavel が通知を出します。同じターミナルの通知は1つにまとめ、押すとそのターミナルを開きます。通知の履歴には残らず、通知を止めている間も表示されます。",
          "When you pick a corner of the screen, Ormavel shows the notification itself instead of the desktop. Notifications from the same terminal are combined into one, and clicking one opens that terminal. They are not kept in the notification history and still appear while notifications are paused.",
        )}
      >
        <SettingsRow label={labels.placement}>
          <Choice
            label={labels.placement}
            value={settings.placement}
            options={PLACEMENTS.map((id) => [id, Lpair(PLACEMENT_LABELS[id])] as const)}
            disabled={off}
            onChange={(placement) => update({ placement })}
          />
        </SettingsRow>
      </SettingsGroup>

      <SettingsGroup
        footer={L(
          "合図を出さないプログラム（Codex の承認待ち等）の受け皿です。前景でプログラムが動いていて、こちらが何か頼んだ後に出力がこの時間だけ止まったら、待っているとみなして知らせます。",
          "A fallback for programs that send no signal (such as Codex waiting for approval). When a program is running in the foreground, you have already asked it for something, and its output stays quiet for this long, it is treated as waiting for you.",
        )}
      >
        <SettingsRow label={labels.idle}>
          <Choice
            label={labels.idle}
            value={String(IDLE_CHOICES.includes(settings.idleSeconds) ? settings.idleSeconds : 10)}
            options={IDLE_CHOICES.map((s) => [String(s), s === 0 ? L("使わない", "Off") : Lf("%d秒", "%d seconds", s)] as const)}
            disabled={off}
            onChange={(value) => update({ idleSeconds: Number(value) })}
          />
        </SettingsRow>
      </SettingsGroup>
    </>
  );
}
