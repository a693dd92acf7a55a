// The Profiles tab: the list of profiles and the active one's name, start folder and tab icon.
import { GripVertical } from "lucide-react";
import { useState } from "react";
import { useL } from "../i18n/LangProvider";
import { FolderWarning } from "../workspace/titlebar/FolderWarning";
import { useFolderCheck } from "../workspace/titlebar/folderCheck";
import { activeProfile, profilesInDisplayOrder, shownProfileName } from "./profileStore";
import type { AppPrefs } from "./settingsRecords";
import { Choice, SettingsGroup, SettingsRow } from "./SettingsGroup";
import { TabIcon } from "./TabIcon";
import { TabIconGroup } from "./TabIconGroup";
import type { SettingsState } from "./useSettings";

const SORTS: readonly (readonly [AppPrefs["profileSort"], string, string])[] = [
  ["manual", "手で並べたとおり", "The order you arranged"],
  ["created", "作った順", "When they were created"],
  ["name", "名前順", "By name"],
];

export function ProfilesTab({ state }: { state: SettingsState }) {
  const { L, Lpair, lang } = useL();
  const { profileStore, settings, appPrefs } = state;
  const active = activeProfile(profileStore);
  const manual = appPrefs.profileSort === "manual";
  const [dragged, setDragged] = useState<string | null>(null);
  const [over, setOver] = useState<string | null>(null);
  const folderCheck = useFolderCheck(settings.cwd);
  const order = L("並べ方", "Order");
  const name = L("名前", "Name");
  const folder = L("作業ディレクトリ", "Working directory");

  const endDrag = () => {
    setDragged(null);
    setOver(null);
  };

  return (
    <>
      <SettingsGroup
        footer={
          manual
            ? L(
                "クリックで切り替え、ドラッグで並び替えます。この順番が、ペインやタイトルバーの切り替えにもそのまま出ます。",
                "Click to switch, drag to reorder. This same order appears in the switcher on panes and in the title bar.",
              )
            : L(
                "クリックで切り替えます。並べ方を「手で並べたとおり」に戻すと、また掴んで動かせます。この順番が、ペインやタイトルバーの切り替えにもそのまま出ます。",
                "Click to switch. Set the order back to the one you arranged to drag rows again. This same order appears in the switcher on panes and in the title bar.",
              )
        }
      >
        <SettingsRow label={order}>
          <Choice
            label={order}
            value={appPrefs.profileSort}
            options={SORTS.map(([id, ja, en]) => [id, Lpair([ja, en])] as const)}
            onChange={(profileSort) => state.updateAppPrefs({ profileSort })}
          />
        </SettingsRow>
        <div className="settings-profile-block">
          <span className="settings-row-label">{L("選択中", "Profile")}</span>
          <ul className="settings-profile-list" role="listbox" aria-label={L("選択中", "Profile")}>
            {profilesInDisplayOrder(profileStore.profiles, appPrefs.profileSort, lang).map((profile) => {
              const classes = ["settings-profile-row"];
              if (profile.id === profileStore.activeId) classes.push("active");
              if (manual && over === profile.id && dragged !== profile.id) classes.push("drop-target");
              return (
                <li
                  key={profile.id}
                  role="option"
                  aria-selected={profile.id === profileStore.activeId}
                  data-profile={profile.id}
                  className={classes.join(" ")}
                  draggable={manual}
                  onClick={() => state.switchProfile(profile.id)}
                  onDragStart={(e) => {
                    e.dataTransfer.effectAllowed = "move";
                    e.dataTransfer.setData("text/plain", profile.id);
                    setDragged(profile.id);
                  }}
                  onDragOver={(e) => {
                    if (!manual || dragged === null) return;
                    e.preventDefault();
                    setOver(profile.id);
                  }}
                  onDrop={(e) => {
                    e.preventDefault();
                    if (manual && dragged !== null) state.reorderProfile(dragged, profile.id);
                    endDrag();
                  }}
                  onDragEnd={endDrag}
                >
                  {manual && <GripVertical className="settings-grip" size={14} aria-hidden="true" />}
                  <span className="settings-profile-icon">
                    <TabIcon icon={profile.settings.icon} size={16} />
                  </span>
                  <span className="settings-profile-row-name">{shownProfileName(profile.name)}</span>
                </li>
              );
            })}
          </ul>
        </div>
        <div className="settings-row settings-row-buttons">
          <button type="button" title={L("既定値から新規プロファイルを作る", "Create a new profile from defaults")} onClick={() => state.addProfile(false)}>
            {L("新規", "New")}
          </button>
          <button
            type="button"
            title={L("現在の設定を複製して新規プロファイルを作る", "Create a new profile by duplicating the current settings")}
            onClick={() => state.addProfile(true)}
          >
            {L("複製", "Duplicate")}
          </button>
          {profileStore.profiles.length > 1 && active && (
            <button type="button" title={L("このプロファイルを削除する", "Delete this profile")} onClick={() => state.deleteProfile(active.id)}>
              {L("削除", "Delete")}
            </button>
          )}
        </div>
        {active && (
          <SettingsRow label={name}>
            <input type="text" aria-label={name} value={shownProfileName(active.name)} onChange={(e) => state.renameProfile(active.id, e.target.value)} />
          </SettingsRow>
        )}
      </SettingsGroup>

      <SettingsGroup
        footer={L(
          "新しいタブ／分割を開いたときに、このディレクトリでシェルが起動します（~ はホームに展開）。",
          "New tabs and splits start the shell in this directory (~ expands to your home).",
        )}
      >
        <SettingsRow label={folder}>
          <input
            type="text"
            aria-label={folder}
            placeholder={L("（空ならホーム）例: ~/dev/ormavel", "(empty = home) e.g. ~/dev/ormavel")}
            value={settings.cwd}
            onChange={(e) => state.updateSettings({ cwd: e.target.value })}
          />
        </SettingsRow>
        <FolderWarning check={folderCheck} />
      </SettingsGroup>

      <TabIconGroup icon={settings.icon} setIcon={(icon) => state.updateSettings({ icon })} />
    </>
  );
}
