import "./palettes.css";
import { useEffect, useRef, useState } from "react";
import { invoke } from "../../bridge";
import { useL } from "../../i18n/LangProvider";
import type { Profile } from "../../settings/settingsRecords";
import { formatBytes, formatCpu, parseMemStats, type MemStat } from "../memory/memoryStats";
import type { TerminalEntry } from "../switcher/terminalEntries";
import { ActivityMark } from "../titlebar/ActivityMark";
import { filterRows, formatUptime, jumpRows } from "./profileJump";

export const STATS_POLL_MS = 2000;

export interface ProfileJumpProps {
  entries: readonly TerminalEntry[];
  /** In the profile order. */
  profiles: readonly Profile[];
  jump(entry: TerminalEntry): void;
  close(): void;
  ptyIdOf(paneId: number): number | null;
  /** Gives the terminal the keyboard back once the palette is gone. */
  restoreFocus(): void;
}

interface Stats {
  rows: ReadonlyMap<number, MemStat>;
  /** When the answer came, in seconds. */
  at: number;
}

const ignore = () => {};

/** The window's terminals by profile, filtered by what is typed, with their uptime, CPU and memory. */
export function ProfileJump({ entries, profiles, jump, close, ptyIdOf, restoreFocus }: ProfileJumpProps) {
  const { L, Lf, lang } = useL();
  const [text, setText] = useState("");
  const [cursor, setCursor] = useState(0);
  const [stats, setStats] = useState<Stats | null>(null);
  const fieldRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    fieldRef.current?.focus();
    void invoke("select_ascii_input").catch(ignore);
    let open = true;
    const poll = () =>
      invoke<unknown>("pty_memory_stats").then((reply) => {
        const rows = parseMemStats(reply);
        if (open && rows) setStats({ rows, at: Date.now() / 1000 });
      }, ignore);
    void poll();
    const timer = setInterval(poll, STATS_POLL_MS);
    return () => {
      open = false;
      clearInterval(timer);
      restoreFocus();
    };
  }, [restoreFocus]);

  const rows = filterRows(jumpRows(entries, profiles), text);
  const at = rows.length === 0 ? -1 : Math.min(cursor, rows.length - 1);

  useEffect(() => {
    listRef.current?.querySelector(".jump-cursor")?.scrollIntoView?.({ block: "nearest" });
  }, [at, text]);

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (rows.length > 0) setCursor((at + (event.key === "ArrowDown" ? 1 : -1) + rows.length) % rows.length);
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (at >= 0) jump(rows[at].entry);
    }
  };

  return (
    <div className="palette-layer jump-layer" onPointerDown={(event) => event.target === event.currentTarget && close()}>
      <div className="jump-dialog" role="dialog" aria-label={L("プロファイルへ移動", "Go to profile")} data-testid="profile-jump">
        <input
          ref={fieldRef}
          className="jump-field"
          type="text"
          spellCheck={false}
          value={text}
          placeholder={L("プロファイル名を打つ", "Type a profile name")}
          aria-label={L("プロファイル名を打つ", "Type a profile name")}
          onChange={(event) => {
            setText(event.target.value);
            setCursor(0);
          }}
          onKeyDown={onKeyDown}
        />
        <div className="jump-list" ref={listRef} role="listbox">
          {rows.length === 0 && <div className="jump-empty">{L("見つかりません", "No matches")}</div>}
          {rows.map(({ entry, sibling }, i) => {
            const ptyId = ptyIdOf(entry.paneId);
            const stat = ptyId === null ? undefined : stats?.rows.get(ptyId);
            return (
              <div
                key={entry.paneId}
                role="option"
                aria-selected={i === at}
                data-pane-id={entry.paneId}
                className={`jump-row${i === at ? " jump-cursor" : ""}`}
                onPointerMove={() => i !== at && setCursor(i)}
                onPointerDown={(event) => {
                  event.preventDefault();
                  jump(entry);
                }}
              >
                <span className="jump-icon">{entry.icon}</span>
                <span className="jump-name">
                  {entry.profileName}
                  {sibling > 0 && <span className="jump-badge">{sibling}</span>}
                </span>
                <span className="jump-tab">{entry.tabLabel}</span>
                <span className="jump-stats">
                  {stat && stats && stat.startedAt > 0 && (
                    <span title={L("稼働時間", "Uptime")}>{formatUptime(stats.at - stat.startedAt, lang)}</span>
                  )}
                  {stat && <span title={L("CPU 使用率", "CPU usage")}>{formatCpu(stat.cpuPercent)}</span>}
                  {stat && <span title={L("使用メモリ", "Memory")}>{formatBytes(stat.rssBytes)}</span>}
                </span>
                <ActivityMark state={entry.activity} />
              </div>
            );
          })}
        </div>
        <div className="jump-footer">
          {Lf("↓↑ で選び、⏎ で移ります。開いているターミナル %d 本", "Use the arrow keys and Return. %d terminals open", entries.length)}
        </div>
      </div>
    </div>
  );
}
