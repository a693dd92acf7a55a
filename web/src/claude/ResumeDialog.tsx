// "Resume previous work": the panes that had programs running, each ticked, re-run on confirm.
import { useEffect, useRef, useState } from "react";
import { useL } from "../i18n/LangProvider";
import "../styles/dialogs.css";
import "./claude.css";
import { homeRelative } from "../workspace/folders";
import type { ResumeWork } from "./resumeWork";

/** The primary button takes the focus again after this, once the panes have settled. */
const REFOCUS_MS = 200;

export function ResumeDialog({ work }: { work: ResumeWork }) {
  const { L, Lf } = useL();
  const [ticked, setTicked] = useState<ReadonlySet<number>>(() => new Set(work.candidates.map((c) => c.paneId)));
  const primary = useRef<HTMLButtonElement>(null);
  const chosen = work.candidates.filter((c) => ticked.has(c.paneId)).map((c) => c.paneId);
  const latest = useRef({ work, chosen });
  latest.current = { work, chosen };

  useEffect(() => {
    primary.current?.focus();
    const timer = setTimeout(() => primary.current?.focus(), REFOCUS_MS);
    return () => clearTimeout(timer);
  }, []);

  // On the whole window, before the panes see the key.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.isComposing || (event.key !== "Escape" && event.key !== "Enter")) return;
      event.preventDefault();
      event.stopPropagation();
      const { work, chosen } = latest.current;
      if (event.key === "Escape") work.dismiss();
      else if (chosen.length > 0) work.resume(chosen);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const toggle = (paneId: number) =>
    setTicked((now) => {
      const next = new Set(now);
      if (!next.delete(paneId)) next.add(paneId);
      return next;
    });
  const all = chosen.length === work.candidates.length;
  const title = L("前回の作業を再開", "Resume previous work");

  return (
    <div className="dialog-layer" onMouseDown={(e) => e.target === e.currentTarget && work.dismiss()}>
      <div className="dialog-box resume-dialog" role="dialog" aria-modal="true" aria-label={title}>
        <div className="resume-header">
          <h2>{title}</h2>
          <button type="button" className="resume-close" title={L("閉じる", "Close")} onClick={work.dismiss}>
            ×
          </button>
        </div>
        <p className="resume-intro">
          {L(
            "前回、次のターミナルで作業が動いていました。選んだものを同じ場所で「続きから」開き直します（Claude Code は前回の会話の続きから）。",
            "These terminals had work running last time. Selected ones will be reopened in the same place, picking up where they left off (Claude Code resumes the previous conversation).",
          )}
        </p>
        <ul className="resume-rows">
          {work.candidates.map((c) => (
            <li key={c.paneId}>
              <label className="resume-row">
                <input type="checkbox" checked={ticked.has(c.paneId)} onChange={() => toggle(c.paneId)} />
                <span className="resume-label">{c.label}</span>
                <span className="resume-cwd">{homeRelative(c.cwd)}</span>
                <code className="resume-command" title={c.command}>
                  {c.command}
                </code>
              </label>
            </li>
          ))}
        </ul>
        <p className="resume-footer">
          {L(
            "再開できるのはコマンドの打ち直しです。前回のプロセスそのものは戻りません。",
            "Resuming re-runs the command. The previous process itself cannot be brought back.",
          )}
        </p>
        <div className="confirm-buttons">
          <button type="button" className="confirm-cancel" onClick={work.dismiss}>
            {L("今回はしない", "Not now")}
          </button>
          <button
            type="button"
            ref={primary}
            className="confirm-ok"
            disabled={chosen.length === 0}
            onClick={() => work.resume(chosen)}
          >
            {all ? L("すべて再開", "Resume all") : Lf("%d 件を再開", "Resume %d", chosen.length)}
          </button>
        </div>
      </div>
    </div>
  );
}
