import "./switcher.css";
import { useEffect, useRef } from "react";
import { useL } from "../../i18n/LangProvider";
import { ActivityMark } from "../titlebar/ActivityMark";
import { activityLabel } from "../titlebar/activity";
import { holdKeyName, type HoldKey, type SwitcherLayout } from "./switcherSteps";
import { lookStyle } from "./lookStyle";
import type { TerminalEntry } from "./terminalEntries";
import { useSwapDrag } from "./useSwapDrag";
import type { Switcher as SwitcherController } from "./useSwitcher";

const MAP_W = 400;
const MAP_H = 180;

interface SwitcherProps {
  switcher: SwitcherController;
  entries: readonly TerminalEntry[];
  layout: SwitcherLayout;
  holdKey: HoldKey | null;
  swapPanes(a: number, b: number): void;
}

function useHint(layout: SwitcherLayout, holdKey: HoldKey | null): string {
  const { Lf } = useL();
  const name = holdKey ? holdKeyName(holdKey) : "";
  const hint =
    layout === "list"
      ? Lf(
          "%@ を離すと切り替え　/　↑↓ または ←→ で選ぶ　/　数字キーでその番号へ　/　掴んで落とすと入れ替え　/　Esc で取消",
          "Release %@ to switch / up and down or arrows move / number keys jump / drag onto another to swap / Esc cancels",
          name,
        )
      : Lf(
          "%@ を離すと切り替え　/　←→ でターミナル　/　↑↓ でタブ　/　数字キーでその番号へ　/　掴んで落とすと入れ替え　/　Esc で取消",
          "Release %@ to switch / arrows move terminal, up and down move tab / number keys jump / drag onto another to swap / Esc cancels",
          name,
        );
  // Without a hold key nothing is released to switch.
  return holdKey ? hint : hint.replace(/^[^/]*\/\s*/, "");
}

/** Every terminal of the window while the hold key is down; releasing it jumps to the highlighted one. */
export function Switcher({ switcher, entries, layout, holdKey, swapPanes }: SwitcherProps) {
  const { L, Lf } = useL();
  const hint = useHint(layout, holdKey);
  const panelRef = useRef<HTMLDivElement>(null);
  const itemProps = useSwapDrag(switcher, entries.length, (from, to) => {
    const a = entries[from];
    const b = entries[to];
    if (a && b) swapPanes(a.paneId, b.paneId);
  });
  const { index } = switcher;

  useEffect(() => {
    panelRef.current?.querySelector(".switcher-highlighted")?.scrollIntoView?.({ block: "nearest" });
  }, [index]);

  /** What every element standing for a terminal carries, the highlighted one marked. */
  const optionProps = (position: number, className: string) => ({
    ...itemProps(position),
    role: "option",
    "aria-selected": position === index,
    "data-pane-id": entries[position].paneId,
    className: position === index ? `${className} switcher-highlighted` : className,
  });
  const nameOf = (entry: TerminalEntry, withTitle: boolean) =>
    entry.profileName || (withTitle && entry.paneTitle) || entry.tabLabel || "zsh";

  return (
    <div
      className="switcher-layer"
      data-testid="switcher"
      onPointerDown={(event) => event.target === event.currentTarget && switcher.cancel()}
    >
      <div className={`switcher-panel switcher-${layout}`} ref={panelRef} role="listbox" aria-label={L("ターミナルを切り替える", "Switch terminal")}>
        {layout === "grid"
          ? switcher.groups.map((group) => (
              <section key={group.tabId} className={`switcher-group${index !== null && group.indexes.includes(index) ? " switcher-group-current" : ""}`}>
                <header className="switcher-group-head">
                  {group.icon && <span className="switcher-tab-icon">{group.icon}</span>}
                  <span className="switcher-tab-label">{group.label}</span>
                  <span className="switcher-count">{group.indexes.length}</span>
                </header>
                <div className="switcher-map" style={{ width: MAP_W, height: MAP_H }}>
                  {group.indexes.map((position) => {
                    const entry = entries[position];
                    const w = entry.rect.w * MAP_W;
                    const h = entry.rect.h * MAP_H;
                    const iconSize = Math.min(40, Math.max(13, Math.round(Math.min(w, h) * 0.46)));
                    return (
                      <div
                        key={entry.paneId}
                        {...optionProps(position, "switcher-card")}
                        style={{ left: entry.rect.x * MAP_W, top: entry.rect.y * MAP_H, width: w, height: h }}
                      >
                        <div className="switcher-tile" style={lookStyle(entry.look)}>
                          <span className="switcher-icon" style={{ fontSize: iconSize }}>{entry.icon}</span>
                        </div>
                        {position < 9 && w >= 40 && h >= 34 && <span className="switcher-number">{position + 1}</span>}
                        {w >= 60 && h >= 52 && <span className="switcher-name">{nameOf(entry, true)}</span>}
                      </div>
                    );
                  })}
                </div>
              </section>
            ))
          : entries.map((entry, position) => (
              <div key={entry.paneId} {...optionProps(position, entry.activity === "awaiting" ? "switcher-row switcher-awaiting" : "switcher-row")}>
                <span className="switcher-number">{position < 9 ? position + 1 : ""}</span>
                <span className="switcher-row-tile" style={lookStyle(entry.look)}>
                  <span style={{ fontSize: 22 }}>{entry.icon}</span>
                </span>
                <span className="switcher-row-text">
                  <span className="switcher-row-head">
                    <span className="switcher-name">{nameOf(entry, false)}</span>
                    <span className="switcher-row-tab">
                      {entry.tabIcon} {entry.tabLabel}
                    </span>
                  </span>
                  <span className="switcher-work">{entry.paneTitle || L("（何も動いていません）", "(nothing running)")}</span>
                  {(entry.linkParent || entry.linkChildren > 0) && (
                    <span className="switcher-links">
                      {entry.linkParent && <span>{Lf("%@ に頼まれた", "asked by %@", entry.linkParent)}</span>}
                      {entry.linkChildren > 0 && <span>{Lf("%d 件を依頼中", "instructing %d", entry.linkChildren)}</span>}
                    </span>
                  )}
                </span>
                <span className="switcher-state">
                  <ActivityMark state={entry.activity} />
                  {activityLabel(entry.activity)}
                </span>
              </div>
            ))}
      </div>
      <div className="switcher-hint">{hint}</div>
    </div>
  );
}
