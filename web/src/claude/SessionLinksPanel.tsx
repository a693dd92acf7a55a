// The Claude Code sessions of this machine as a tree of who instructed whom; a row of a session
// running in this window jumps to its pane. Everything shown comes from Claude Code's files and
// is rendered as text.
import { useEffect, useRef, useState } from "react";
import { useL } from "../i18n/LangProvider";
import "../styles/dialogs.css";
import type { PaneEntry } from "../workspace/paneList";
import "./claude.css";
import { homeRelative } from "../workspace/folders";
import { panelRows, type LinkNode, type LinkRow } from "./sessionLinks";
import { timeSince } from "./timeSince";

export interface SessionLinksPanelProps {
  nodes: ReadonlyMap<string, LinkNode>;
  compare(a: string, b: string): number;
  panes: readonly PaneEntry[];
  focusPane(paneId: number): void;
  onClose(): void;
}

const INDENT_PX = 24;
const MAX_INDENT_DEPTH = 4;
const CLOCK_MS = 30_000;

function StatusDot({ status }: { status: string }) {
  const { L } = useL();
  const title = status === "busy" ? L("処理中", "Running") : status === "idle" ? L("待機", "Idle") : L("シェル", "Shell");
  const look = status === "busy" ? "busy" : status === "" ? "empty" : "";
  return <span className={`links-dot ${look}`} title={title} />;
}

function Row({ row, pane, now, go }: { row: LinkRow; pane?: PaneEntry; now: number; go(paneId: number): void }) {
  const { L, Lf } = useL();
  const { node, depth } = row;
  const session = node.session!;
  const activate = pane ? () => go(pane.paneId) : undefined;
  return (
    <div
      className={pane ? "links-row" : "links-row outside"}
      data-testid="links-row"
      style={{ paddingLeft: 8 + INDENT_PX * Math.min(depth, MAX_INDENT_DEPTH) }}
      {...(activate && {
        role: "button",
        tabIndex: 0,
        title: L("このターミナルへ移る", "Go to this terminal"),
        onClick: activate,
        onKeyDown: (event: React.KeyboardEvent) => {
          if (event.key !== "Enter" && event.key !== " ") return;
          event.preventDefault();
          activate();
        },
      })}
    >
      {depth > 0 && <span className="links-branch">└</span>}
      <StatusDot status={session.status} />
      <div className="links-main">
        <div className="links-name">{node.name}</div>
        <div className="links-where">
          {pane ? pane.name : L("このアプリの外で動いています", "Running outside this app")} · {homeRelative(session.cwd)}
        </div>
        {node.firstFromParent && (
          <div className="links-from">
            {Lf("%@ から", "from %@", node.firstFromParent.from)}: {node.firstFromParent.summary}
          </div>
        )}
      </div>
      <div className="links-side">
        {node.count > 0 && <div>{Lf("やり取り %d 回", "%d messages", node.count)}</div>}
        {node.last && <div>{timeSince(node.last.at, now)}</div>}
      </div>
    </div>
  );
}

export default function SessionLinksPanel({ nodes, compare, panes, focusPane, onClose }: SessionLinksPanelProps) {
  const { L } = useL();
  const [now, setNow] = useState(Date.now);
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    panel.current?.focus();
    const timer = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  const { talking, alone } = panelRows(nodes, compare);
  const paneOf = (row: LinkRow) => panes.find((p) => p.ptyId !== null && p.ptyId === row.node.session?.ptyId);
  const go = (paneId: number) => {
    onClose();
    focusPane(paneId);
  };
  const title = L("セッションの関係", "Session links");
  const rows = (list: LinkRow[]) =>
    list.map((row) => <Row key={row.node.name} row={row} pane={paneOf(row)} now={now} go={go} />);
  return (
    <div className="dialog-layer" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="dialog-box links-panel" role="dialog" aria-label={title} tabIndex={-1} ref={panel}>
        <div className="links-header">
          <h2>{title}</h2>
          <button type="button" className="links-close" title={L("閉じる", "Close")} onClick={onClose}>
            ×
          </button>
        </div>
        <p className="links-intro">
          {L(
            "このコンピューターで動いている Claude Code のセッションと、指示の流れです。先に声を掛けた側を上に置いています。行を押すと、そのターミナルへ移ります。終わったセッションは出ません。",
            "The Claude Code sessions running on this computer and who instructed whom. Whoever spoke first sits above. Click a line to go to that terminal. Sessions that have ended are not listed.",
          )}
        </p>
        {talking.length > 0 ? (
          rows(talking)
        ) : (
          <p className="links-empty">{L("セッション同士のやり取りはまだありません。", "No messages between sessions yet.")}</p>
        )}
        {alone.length > 0 && (
          <>
            <h3 className="links-group-title">{L("1人で動いているセッション", "Sessions working alone")}</h3>
            {rows(alone)}
          </>
        )}
      </div>
    </div>
  );
}
