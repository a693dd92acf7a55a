import "../../styles/floatingPanel.css";
import "../../styles/memory.css";
import { useEffect, useRef, useState } from "react";
import { invoke } from "../../bridge";
import { useL } from "../../i18n/LangProvider";
import { ConfirmDialog } from "../dialogs/ConfirmDialog";
import { homeRelative } from "../folders";
import type { PaneEntry } from "../paneList";
import { formatBytes, formatCpu, memoryRows, parseMemStats, totalBytes, type MemStat } from "./memoryStats";

export const MEMORY_POLL_MS = 2000;

export interface MemoryPanelProps {
  entries: readonly PaneEntry[];
  onReset(paneId: number): void;
  onClose(): void;
  queryStats?: () => Promise<unknown>;
}

const askNative = () => invoke<unknown>("pty_memory_stats");

/** Every terminal of the window with its memory, CPU use and processes; a heavy one can get a new shell. */
export default function MemoryPanel({ entries, onReset, onClose, queryStats = askNative }: MemoryPanelProps) {
  const { L, Lf } = useL();
  const [stats, setStats] = useState<ReadonlyMap<number, MemStat> | null>(null);
  const [asking, setAsking] = useState<PaneEntry | null>(null);
  const latest = useRef({ onClose, asking, queryStats });
  latest.current = { onClose, asking, queryStats };

  // A failed or malformed answer keeps the rows shown; a late answer replaces a newer one, as it comes.
  useEffect(() => {
    let open = true;
    const poll = () =>
      latest.current.queryStats().then(
        (reply) => {
          const rows = parseMemStats(reply);
          if (open && rows) setStats(rows);
        },
        () => {},
      );
    void poll();
    const timer = setInterval(poll, MEMORY_POLL_MS);
    return () => {
      open = false;
      clearInterval(timer);
    };
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing || latest.current.asking) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current.onClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const rows = memoryRows(entries, stats ?? new Map());
  const measuring = L("計測中…", "Measuring…");

  return (
    <div className="memory-layer" data-testid="memory-layer" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <section className="floating-panel memory-panel" role="dialog" aria-label={L("メモリ使用量", "Memory Usage")}>
        <header className="memory-header">
          <h2>{L("メモリ使用量", "Memory Usage")}</h2>
          <button type="button" className="memory-close" title={L("閉じる", "Close")} aria-label={L("閉じる", "Close")} onClick={onClose}>
            ×
          </button>
        </header>
        <p className="memory-intro">
          {L(
            "各ターミナル（シェルとその配下で動いているプロセス）の実メモリです。大きいものは「リセット」でシェルを開き直して解放できます。",
            "Resident memory of each terminal (the shell and processes running under it). Reset a heavy one to restart its shell and free memory.",
          )}
        </p>
        <ul className="memory-rows">
          {rows.map(({ entry, stat }) => (
            <li key={entry.paneId} className="memory-row" data-pane-id={entry.paneId}>
              <div className="memory-what">
                <div className="memory-name">
                  {entry.name}
                  {entry.running && <span className="memory-running">{L("実行中", "running")}</span>}
                </div>
                <div className="memory-cwd">{homeRelative(entry.cwd)}</div>
              </div>
              {stat ? (
                <>
                  <span className="memory-processes">{Lf("%d プロセス", "%d processes", stat.processCount)}</span>
                  <span className="memory-cpu" title={L("CPU 使用率", "CPU usage")}>
                    {formatCpu(stat.cpuPercent)}
                  </span>
                  <span className="memory-bytes">{formatBytes(stat.rssBytes)}</span>
                </>
              ) : (
                <span className="memory-measuring">{measuring}</span>
              )}
              <button type="button" className="memory-reset" onClick={() => setAsking(entry)}>
                {L("リセット", "Reset")}
              </button>
            </li>
          ))}
        </ul>
        <footer className="memory-total">
          {L("合計", "Total")}: {stats ? formatBytes(totalBytes(rows)) : measuring}
        </footer>
      </section>
      {asking && (
        <ConfirmDialog
          title={L("ターミナルをリセット", "Reset terminal")}
          message={Lf(
            "「%@」のシェルを開き直します。実行中の処理とログは終了・消去されます。よろしいですか？",
            'This restarts the shell of "%@". Anything running there will be terminated and its log cleared. Continue?',
            asking.name,
          )}
          confirmLabel={L("リセット", "Reset")}
          cancelLabel={L("キャンセル", "Cancel")}
          onConfirm={() => {
            setAsking(null);
            onReset(asking.paneId);
          }}
          onCancel={() => setAsking(null)}
        />
      )}
    </div>
  );
}
