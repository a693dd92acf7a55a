// The Keys tab: every configurable action with its key, searchable, each re-recordable or reset.
import { useEffect, useState } from "react";
import { useL } from "../i18n/LangProvider";
import { bindingHint, type Keybindings } from "../workspace/keybindings";
import { KEY_ACTIONS, type KeyAction } from "../workspace/keys";

type TranslatePair = (pair: readonly [string, string]) => string;

export interface ActionGroup {
  title: string;
  actions: KeyAction[];
}

/**
 * The actions whose label or group label contains the trimmed, lower-cased query (all of them for
 * an empty one), in table order, with consecutive actions of one group kept together.
 */
export function matchingGroups(query: string, Lpair: TranslatePair): ActionGroup[] {
  const wanted = query.trim().toLowerCase();
  const groups: ActionGroup[] = [];
  for (const action of KEY_ACTIONS) {
    const title = Lpair(action.group);
    const matches = `${Lpair(action.label)}\n${title}`.toLowerCase().includes(wanted);
    if (!matches) continue;
    const last = groups.at(-1);
    if (last?.title === title) last.actions.push(action);
    else groups.push({ title, actions: [action] });
  }
  return groups;
}

export function KeysTab({ keys }: { keys: Keybindings }) {
  const { L, Lpair } = useL();
  const [query, setQuery] = useState("");
  const { setRecordingAction } = keys;
  // No recording outlives the tab or the dialog.
  useEffect(() => () => setRecordingAction(null), [setRecordingAction]);

  const groups = matchingGroups(query, Lpair);
  return (
    <>
      <p className="settings-intro">
        {L(
          "行の「変更」を押してキーを記録します（修飾キー＋キーを押す。Esc で取消）。Alt+1〜9 のタブ切り替えは固定です。",
          "Press Change on a row to record a key (hold a modifier and press a key; Esc cancels). Alt+1–9 switch tabs and cannot be changed.",
        )}
      </p>
      <input
        type="search"
        className="settings-search"
        placeholder={L("コマンドを検索", "Search commands")}
        aria-label={L("コマンドを検索", "Search commands")}
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      {groups.length === 0 ? (
        <p className="settings-empty">{L("一致するコマンドはありません", "No matching commands")}</p>
      ) : (
        <div className="settings-key-columns">
          {groups.map((group) => (
            <section key={group.title} className="settings-group settings-key-group">
              <h3 className="settings-group-title">{group.title}</h3>
              <div className="settings-group-box">
                {group.actions.map((action) => (
                  <KeyRow key={action.id} action={action} keys={keys} />
                ))}
              </div>
            </section>
          ))}
        </div>
      )}
    </>
  );
}

function KeyRow({ action, keys }: { action: KeyAction; keys: Keybindings }) {
  const { L, Lpair } = useL();
  const recording = keys.recordingAction === action.id;
  const combo = keys.bindings[action.id] ?? "";
  const duplicate = !recording && combo !== "" && keys.duplicates.has(combo);
  const shown = recording ? L("キーを押す…", "Press a key…") : bindingHint(keys.bindings, action.id) || L("なし", "None");
  return (
    <div className="settings-row settings-key-row" data-action={action.id}>
      <span className="settings-row-label">{Lpair(action.label)}</span>
      <span
        className={duplicate ? "settings-key settings-key-duplicate" : "settings-key"}
        title={duplicate ? L("他のアクションとキーが重複しています", "This key is assigned to another action") : undefined}
      >
        {shown}
      </span>
      <span className="settings-key-buttons">
        {recording ? (
          <button type="button" onClick={() => keys.setRecordingAction(null)}>
            {L("キャンセル", "Cancel")}
          </button>
        ) : (
          <>
            <button type="button" onClick={() => keys.setRecordingAction(action.id)}>
              {L("変更", "Change")}
            </button>
            <button type="button" onClick={() => keys.resetKeybinding(action.id)}>
              {L("既定", "Default")}
            </button>
          </>
        )}
      </span>
    </div>
  );
}
