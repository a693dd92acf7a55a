// The settings dialog: a movable panel over the workspace with one tab open at a time. Every edit is
// applied and stored at once; there is no Save or Cancel.
import "../styles/settings.css";
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { useL } from "../i18n/LangProvider";
import { bindingHint, type Keybindings } from "../workspace/keybindings";
import { AiTab } from "./AiTab";
import { AppearanceTab } from "./AppearanceTab";
import { ConfigFileRow } from "./ConfigFileRow";
import { GeneralTab } from "./GeneralTab";
import { KeysTab } from "./KeysTab";
import { LogsTab } from "./LogsTab";
import { ProfilesTab } from "./ProfilesTab";
import { TextTab } from "./TextTab";
import { NotifyTab } from "../notify/NotifyTab";
import { activeProfile, shownProfileName } from "./profileStore";
import { savedSettingsTab, SETTINGS_TAB_IDS, TAB_ICONS, TAB_LABELS, type SettingsTabId } from "./settingsTabs";
import type { SettingsState } from "./useSettings";

export interface SettingsPanelProps {
  state: SettingsState;
  keys: Keybindings;
  /** The focused pane's profile: it becomes the active one, so the dialog edits that pane's profile. */
  focusedProfileId: string | null;
  onClose(): void;
  /** Opens the first-run wizard again. */
  onShowWelcome(): void;
}

type TabContent = (props: SettingsPanelProps) => ReactNode;

/** The tabs built so far; the bar shows only these, so no button opens an empty page. */
const TAB_CONTENT: Partial<Record<SettingsTabId, TabContent>> = {
  general: ({ state, keys }) => (
    <GeneralTab prefs={state.appPrefs} update={state.updateAppPrefs} keyHintOf={(id) => bindingHint(keys.bindings, id)} />
  ),
  keys: ({ keys }) => <KeysTab keys={keys} />,
  notify: () => <NotifyTab />,
  profile: ({ state }) => <ProfilesTab state={state} />,
  appearance: ({ state }) => <AppearanceTab state={state} />,
  text: ({ state }) => <TextTab state={state} />,
  ai: ({ state, onShowWelcome }) => <AiTab prefs={state.appPrefs} update={state.updateAppPrefs} onShowWelcome={onShowWelcome} />,
  logs: ({ state }) => <LogsTab prefs={state.appPrefs} update={state.updateAppPrefs} />,
};
const SHOWN_TABS = SETTINGS_TAB_IDS.filter((id) => TAB_CONTENT[id]);

function openingTab(stored: string): SettingsTabId {
  const tab = savedSettingsTab(stored);
  return TAB_CONTENT[tab] ? tab : "general";
}

/** Moves the panel by the pointer's movement while the header is held. */
function usePanelDrag() {
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const start = useRef<{ pointerX: number; pointerY: number; x: number; y: number } | null>(null);
  const onPointerDown = (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    start.current = { pointerX: event.clientX, pointerY: event.clientY, ...offset };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLElement>) => {
    const from = start.current;
    if (!from) return;
    setOffset({ x: from.x + event.clientX - from.pointerX, y: from.y + event.clientY - from.pointerY });
  };
  const onPointerUp = () => (start.current = null);
  return { offset, handlers: { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp } };
}

export function SettingsPanel(props: SettingsPanelProps) {
  const { state, focusedProfileId, onClose } = props;
  const { L, Lpair } = useL();
  const [tab, setTab] = useState(() => openingTab(state.appPrefs.settingsTab));
  const { offset, handlers } = usePanelDrag();
  const panelRef = useRef<HTMLDivElement>(null);

  const { switchProfile } = state;
  useEffect(() => {
    if (focusedProfileId !== null) switchProfile(focusedProfileId);
  }, [focusedProfileId, switchProfile]);

  // The panel takes the keyboard from the terminal while open and gives it back when it closes.
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    panelRef.current?.focus();
    return () => {
      const now = document.activeElement;
      if (!now || now === document.body || panelRef.current?.contains(now)) before?.focus();
    };
  }, []);

  const choose = (next: SettingsTabId) => {
    setTab(next);
    if (next !== state.appPrefs.settingsTab) state.updateAppPrefs({ settingsTab: next });
  };

  const closeTitle = L("閉じる (Esc)", "Close (Esc)");
  const profileName = shownProfileName(activeProfile(state.profileStore)?.name ?? "");
  const content = TAB_CONTENT[tab]!;
  return (
    <div
      className="settings-layer"
      data-testid="settings-layer"
      onMouseDown={(e) => {
        if (e.target !== e.currentTarget) return;
        // The press would move the focus to the page after the panel gave it back to the terminal.
        e.preventDefault();
        onClose();
      }}
    >
      <div
        ref={panelRef}
        className={tab === "keys" ? "settings-panel settings-panel-wide" : "settings-panel"}
        role="dialog"
        aria-modal="true"
        aria-label={L("Ormavel 設定", "Ormavel Settings")}
        tabIndex={-1}
        style={{ translate: `${offset.x}px ${offset.y}px` }}
      >
        <header className="settings-header" {...handlers}>
          <h2 className="settings-title">
            {L("Ormavel 設定", "Ormavel Settings")}
            <span className="settings-profile-name">{profileName}</span>
          </h2>
          <button type="button" className="settings-close" title={closeTitle} aria-label={closeTitle} onClick={onClose}>
            ×
          </button>
        </header>
        <nav className="settings-tabs" role="tablist">
          {SHOWN_TABS.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={id === tab}
              data-tab={id}
              className={id === tab ? "settings-tab settings-tab-open" : "settings-tab"}
              onClick={() => choose(id)}
            >
              {TAB_ICONS[id]}
              <span>{Lpair(TAB_LABELS[id])}</span>
            </button>
          ))}
        </nav>
        <div className="settings-body" data-open-tab={tab}>
          {content(props)}
        </div>
        <ConfigFileRow />
      </div>
    </div>
  );
}

export default SettingsPanel;
