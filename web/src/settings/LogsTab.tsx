// The Logs tab: how long terminal logs are kept, whether terminals keep running after quitting,
// and the logs' size per profile with export, copy and delete.
import { useEffect, useState } from "react";
import { messageOf } from "../bridge/transport";
import { useL } from "../i18n/LangProvider";
import { bridgeLogsPort, sizeText, type LogsPort, type LogUsage } from "./logsPort";
import type { AppPrefs } from "./settingsRecords";
import { Choice, SettingsGroup, SettingsRow, Switch } from "./SettingsGroup";
import { shownProfileName } from "./profileStore";

const KEEP_CHOICES = [7, 30, 90, 0] as const;
const DAY_LIMIT_CHOICES_MIB = [64, 256, 1024, 4096] as const;

interface Note {
  profile: string;
  text: string;
}

export function LogsTab({
  prefs,
  update,
  port = bridgeLogsPort,
}: {
  prefs: AppPrefs;
  update(change: Partial<AppPrefs>): void;
  port?: LogsPort;
}) {
  const { L, Lf, lang } = useL();
  const [usage, setUsage] = useState<LogUsage | null>(null);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<Note | null>(null);

  const load = () => port.usage().then(setUsage, () => {});
  useEffect(() => {
    void load();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [port]);

  const remove = async (run: () => Promise<unknown>) => {
    setBusy(true);
    await run().catch(() => {});
    await load();
    setBusy(false);
  };
  const failed = L("書き出せませんでした", "Could not export");
  const exportFile = (profile: string) =>
    port.exportFile(profile).then(
      (path) => {
        setNote({ profile, text: L("ダウンロードに保存しました", "Saved to Downloads") });
        port.reveal(path).catch(() => {});
      },
      (reason) => setNote({ profile, text: Lf("書き出せませんでした: %@", "Could not export: %@", messageOf(reason)) }),
    );
  const copy = (profile: string) =>
    port
      .exportText(profile)
      .then((text) => port.copy(text))
      .then(
        () => setNote({ profile, text: L("コピーしました", "Copied") }),
        () => setNote({ profile, text: failed }),
      );

  const collator = new Intl.Collator(lang, { sensitivity: "base", numeric: true });
  const profiles = [...(usage?.profiles ?? [])].sort((a, b) => collator.compare(a.name, b.name));
  const keepDays = (KEEP_CHOICES as readonly number[]).includes(prefs.logKeepDays) ? prefs.logKeepDays : 30;
  const dayLimit = (DAY_LIMIT_CHOICES_MIB as readonly number[]).includes(prefs.logDayLimitMiB) ? prefs.logDayLimitMiB : 256;

  return (
    <>
      <p className="settings-intro">
        {L(
          "ターミナルに表示された内容を、プロファイルごと・日付ごとに保存します。予期しない終了のあとでも作業内容を確認でき、前回の作業を再開するときの手がかりにもなります。",
          "Saves what each terminal displayed, per profile and per day. You can review your work after an unexpected quit, and it is used when resuming your previous session.",
        )}
      </p>
      <SettingsGroup
        footer={L(
          "Ormavel を終了しても、ペインで動いている作業はそのまま続きます。次に起動したとき、同じペインが同じ作業に繋がります。",
          "Work running in a pane keeps going after you quit Ormavel. The next time you open it, each pane reconnects to the same work.",
        )}
      >
        <SettingsRow label={L("ターミナルを常駐させる", "Keep terminals running")}>
          <Switch
            label={L("ターミナルを常駐させる", "Keep terminals running")}
            checked={prefs.persistentTerminals}
            onChange={(on) => update({ persistentTerminals: on })}
          />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup
        footer={L(
          "ターミナルの出力をプロファイルごと・日付ごとに保存します。予期しない終了のあとでも、作業内容を確認できます。",
          "Terminal output is saved per profile and per day, so you can review your work even after an unexpected quit.",
        )}
      >
        <SettingsRow label={L("保存期間", "Retention period")}>
          <Choice
            label={L("保存期間", "Retention period")}
            value={String(keepDays)}
            options={KEEP_CHOICES.map((days) => [String(days), days === 0 ? L("無期限", "Unlimited") : Lf("%d日", "%d days", days)] as const)}
            onChange={(value) => update({ logKeepDays: Number(value) })}
          />
        </SettingsRow>
        <SettingsRow label={L("1日あたりの上限（プロファイルごと）", "Daily limit per profile")}>
          <Choice
            label={L("1日あたりの上限（プロファイルごと）", "Daily limit per profile")}
            value={String(dayLimit)}
            options={DAY_LIMIT_CHOICES_MIB.map((mib) => [String(mib), sizeText(mib * 2 ** 20)] as const)}
            onChange={(value) => update({ logDayLimitMiB: Number(value) })}
          />
        </SettingsRow>
        <SettingsRow label={L("使用容量", "Storage used")}>
          <span className="logs-usage">
            {usage ? `${sizeText(usage.totalBytes)} · ${Lf("%d 項目", "%d items", usage.fileCount)}` : L("計算中…", "Calculating…")}
          </span>
          <button type="button" disabled={!usage} onClick={() => usage && port.openFolder(usage.dir).catch(() => {})}>
            {L("ファイルマネージャーで表示", "Show in the file manager")}
          </button>
          <button type="button" disabled={busy} onClick={() => void remove(() => port.sweep(prefs.logKeepDays))}>
            {L("古い記録を削除", "Delete old logs")}
          </button>
          <button type="button" disabled={busy} onClick={() => void remove(() => port.clear())}>
            {L("すべて削除", "Delete all")}
          </button>
        </SettingsRow>
        {profiles.map((p) => (
          <SettingsRow key={p.name} label={shownProfileName(p.name)}>
            <span className="logs-profile" data-testid="logs-profile">
              {Lf("%@ 日", "%@ days", p.days.toLocaleString(lang))} · {sizeText(p.bytes)}
              {note?.profile === p.name && <span className="logs-note"> {note.text}</span>}
            </span>
            <button type="button" onClick={() => void exportFile(p.name)}>
              {L("書き出す", "Export")}
            </button>
            <button type="button" onClick={() => void copy(p.name)}>
              {L("コピー", "Copy")}
            </button>
          </SettingsRow>
        ))}
      </SettingsGroup>
    </>
  );
}
