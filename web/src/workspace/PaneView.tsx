import type { CSSProperties } from "react";
import { chromeColors, paneThemeVariables } from "../settings/colors";
import type { EffectiveSettings } from "../settings/settingsRecords";
import type { TerminalController } from "../terminal/terminalController";
import { TerminalView } from "../terminal/TerminalView";

export interface PaneViewProps {
  paneId: number;
  tabId: number;
  termSessionId: string;
  logName: string;
  focused: boolean;
  multiPane: boolean;
  visible: boolean;
  settings: EffectiveSettings;
  /** The dimming of unfocused panes, one value for the window. */
  inactiveDim: number;
  cwdOverride?: string;
  /** A new generation rebuilds the terminal with a new session. */
  gen: number;
  persistent: boolean;
  onActivate(tabId: number, paneId: number): void;
  onShortcut(event: KeyboardEvent): boolean;
  onCwd(paneId: number, folder: string): void;
  onTitle(paneId: number, title: string): void;
  onExit(paneId: number): void;
  onControllerChange(paneId: number, controller: TerminalController | null): void;
}

/** A pane's frame around its terminal: colours of its profile, background, focus ring and dimming. */
export function PaneView(props: PaneViewProps) {
  const { paneId, tabId, settings, focused, multiPane } = props;
  const style = paneThemeVariables(chromeColors(settings)) as CSSProperties;
  const className = focused && multiPane ? "pane-wrap pane-wrap-active" : "pane-wrap";
  return (
    <div className={className} data-pane-id={paneId} data-tab-id={tabId} style={style}>
      {settings.backgroundImage && (
        <div className="pane-background" style={{ backgroundImage: `url("${settings.backgroundImage}")`, opacity: settings.opacity }}>
          <div className="pane-background-dim" style={{ background: `rgba(0, 0, 0, ${settings.backgroundDim})` }} />
        </div>
      )}
      <TerminalView
        key={`${paneId}:${props.gen}`}
        termSessionId={props.termSessionId}
        logName={props.logName}
        persistent={props.persistent}
        settings={settings}
        cwdOverride={props.cwdOverride}
        visible={props.visible}
        focused={focused}
        onActivate={() => props.onActivate(tabId, paneId)}
        onShortcut={props.onShortcut}
        onCwd={(folder) => props.onCwd(paneId, folder)}
        onTitle={(title) => props.onTitle(paneId, title)}
        onExit={() => props.onExit(paneId)}
        onControllerChange={(controller) => props.onControllerChange(paneId, controller)}
      />
      {multiPane && focused && <div className="pane-focus-ring" />}
      {multiPane && !focused && props.inactiveDim > 0 && (
        <div className="pane-dim" style={{ background: `rgba(0, 0, 0, ${props.inactiveDim})` }} />
      )}
    </div>
  );
}
