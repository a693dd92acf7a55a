// The update notice in the bottom right corner; only the main window checks, once at its start.
import "./updateNotice.css";
import { useEffect } from "react";
import { useL } from "../i18n/LangProvider";
import { useUpdateNotice } from "./useUpdateNotice";

export function UpdateNotice({ checks }: { checks: boolean }) {
  const { L, Lf } = useL();
  const { phase, visible, checkOnStartup, download, applyAndRestart, dismiss } = useUpdateNotice();

  useEffect(() => {
    if (checks) void checkOnStartup();
  }, [checks, checkOnStartup]);

  if (!visible) return null;
  const close = (
    <button type="button" className="update-notice-close" title={L("閉じる", "Close")} aria-label={L("閉じる", "Close")} onClick={dismiss}>
      ×
    </button>
  );
  return (
    <div className="update-notice" role="status" data-testid="update-notice" data-phase={phase.kind}>
      {phase.kind === "available" && (
        <>
          <span className="update-notice-text">{Lf("新しいバージョン %@ があります", "Version %@ is available", phase.version)}</span>
          <button type="button" className="update-notice-primary" onClick={() => void download()}>
            {L("今すぐ更新", "Update now")}
          </button>
          {close}
        </>
      )}
      {phase.kind === "downloading" && (
        <span className="update-notice-text">{Lf("ダウンロード中… %d%%", "Downloading… %d%%", phase.progress)}</span>
      )}
      {phase.kind === "ready" && (
        <>
          <span className="update-notice-text">
            {L(
              "更新の準備ができました。適用するには再起動が必要です（開いているターミナルは閉じます）",
              "The update is ready. Restart to apply it (your open terminals will close).",
            )}
          </span>
          <button type="button" className="update-notice-primary" onClick={applyAndRestart}>
            {L("今すぐ再起動", "Restart now")}
          </button>
          <button type="button" className="update-notice-secondary" onClick={dismiss}>
            {L("あとで", "Later")}
          </button>
        </>
      )}
      {phase.kind === "error" && (
        <>
          <span className="update-notice-text">{L("更新に失敗しました", "The update failed")}</span>
          {close}
        </>
      )}
    </div>
  );
}
