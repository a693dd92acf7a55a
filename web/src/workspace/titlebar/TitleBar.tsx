import "../../styles/titlebar.css";
import { useRef, type DragEvent as ReactDragEvent, type MouseEvent as ReactMouseEvent, type ReactNode, type RefObject } from "react";
import { startDragging, toggleMaximize } from "../../bridge";
import { useL } from "../../i18n/LangProvider";
import { profilesInDisplayOrder } from "../../settings/profileStore";
import type { AppPrefs, Profile } from "../../settings/settingsRecords";
import { withKeyHint } from "../keybindings";
import { leafIds } from "../layoutTree";
import type { Arrangements } from "../arrangements/useArrangements";
import type { Overlay, Overlays } from "../overlays";
import type { Workspace } from "../useWorkspace";
import { activeTab, type Tab } from "../workspaceLayout";
import type { PaneActivity } from "./activity";
import type { Favorites } from "./favorites";
import { FavoritesMenu } from "./FavoritesMenu";
import { LayoutsMenu } from "./LayoutsMenu";
import { ProfilePicker } from "./ProfilePicker";
import { SplitMenu } from "./SplitMenu";
import { TabStrip } from "./TabStrip";
import { useWindowTitle } from "./windowTitle";

export interface TitleBarProps {
  workspace: Workspace;
  tabLabel(tab: Tab): string;
  renameTab(tabId: number, text: string): void;
  paneActivity: ReadonlyMap<number, PaneActivity>;
  /** Profiles in stored order. */
  profiles: readonly Profile[];
  profileSort: AppPrefs["profileSort"];
  overlays: Overlays;
  favorites: Favorites;
  arrangements: Arrangements;
  /** How an action's current key is written, "" when it has none. */
  keyHintOf(actionId: string): string;
  onRequestCloseTab(tabId: number): void;
  /** Gives the keyboard back to the active terminal unless a field or a dialog took it. */
  keyboardBack(): void;
  /** Opens the assistant: focuses the bar, or opens the palette. */
  onAi(): void;
  /** A pane being dragged, which the tabs accept. */
  draggedPaneId?: number | null;
  onPaneDragEnd?(): void;
}

/** Elements that take typing keep the focus they get; every other press leaves it with the terminal. */
const isTextField = (element: EventTarget | null) =>
  element instanceof HTMLElement && (element.tagName === "INPUT" || element.tagName === "TEXTAREA" || element.isContentEditable);

const ignore = () => {};

/** The window's own title bar: tabs, the menus' buttons and the settings button; its empty parts move the window. */
export function TitleBar(props: TitleBarProps) {
  const { L, lang } = useL();
  const { workspace, overlays, keyHintOf } = props;
  const { layout, facts } = workspace;
  const tab = activeTab(layout);
  const singlePane = leafIds(tab.root).length === 1;
  const splitRef = useRef<HTMLButtonElement>(null);
  const favRef = useRef<HTMLButtonElement>(null);
  const arrRef = useRef<HTMLButtonElement>(null);
  useWindowTitle(facts.paneTitles.get(tab.activePane));

  const onMouseDown = (event: ReactMouseEvent<HTMLElement>) => {
    const target = event.target as HTMLElement;
    if (event.button === 0 && target.closest("[data-drag-region]") === target) {
      event.preventDefault();
      void (event.detail === 2 ? toggleMaximize() : startDragging()).catch(ignore);
      return;
    }
    // Buttons do not take the focus from the terminal; a tab keeps the default its dragging needs.
    if (!isTextField(target) && !target.closest("[draggable=true]")) event.preventDefault();
  };
  // After a press that opened no field the active terminal has the keyboard again; what opened
  // elsewhere (a dialog) keeps the focus it took.
  const onClick = props.keyboardBack;
  // Files dropped on the bar are refused instead of replacing the page.
  const refuseFiles = (event: ReactDragEvent) => {
    if (!event.dataTransfer.types.includes("Files")) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "none";
  };

  return (
    <header className="titlebar" data-drag-region="" onMouseDown={onMouseDown} onClick={onClick} onDragOver={refuseFiles} onDrop={refuseFiles}>
      <TabStrip
        tabs={layout.tabs}
        activeTabId={layout.activeTabId}
        tabLabel={props.tabLabel}
        tabIcon={workspace.tabIcon}
        exitedPanes={facts.exitedPanes}
        paneActivity={props.paneActivity}
        closeHint={withKeyHint(L("閉じる", "Close"), keyHintOf("close_pane"))}
        draggedPaneId={props.draggedPaneId ?? null}
        onSelect={workspace.setActiveTabId}
        onRename={props.renameTab}
        keyboardBack={props.keyboardBack}
        onRequestClose={props.onRequestCloseTab}
        onReorder={workspace.reorderTabs}
        onPaneDrop={(paneId, tabId) => {
          workspace.movePaneToTabId(paneId, tabId);
          props.onPaneDragEnd?.();
        }}
      />
      <button type="button" className="tab-new" title={withKeyHint(L("新規タブ", "New tab"), keyHintOf("new_tab"))} onClick={() => workspace.addTab()}>
        +
      </button>
      <div className="titlebar-space" data-drag-region="" />
      {singlePane && (
        <ProfilePicker
          className="titlebar-button"
          value={workspace.paneProfileId(tab.activePane)}
          profiles={profilesInDisplayOrder(props.profiles, props.profileSort, lang)}
          onChange={(profileId) => workspace.switchPaneProfile(tab.activePane, profileId)}
          title={L("このタブのプロファイル", "Profile for this tab")}
        />
      )}
      <MenuToggle buttonRef={splitRef} overlay={overlays.splitMenu} title={L("プロファイルを選んで分割", "Choose a profile and split")}>
        ⊞ {L("分割", "Split")}
      </MenuToggle>
      <MenuToggle buttonRef={favRef} overlay={overlays.favMenu} title={L("お気に入りのディレクトリで新規タブを開く", "Open a new tab in a favorite directory")}>
        ★ {L("ディレクトリ", "Directories")}
      </MenuToggle>
      <MenuToggle buttonRef={arrRef} overlay={overlays.arrMenu} title={L("レイアウト配置を保存・復元", "Save and restore layouts")}>
        ▦ {L("配置", "Layouts")}
      </MenuToggle>
      <button
        type="button"
        className="titlebar-button"
        title={L("フォルダを見て選んで移動する", "Browse folders and move there")}
        aria-pressed={overlays.browse.open}
        onClick={overlays.browse.show}
      >
        📁 {L("フォルダ", "Folders")}
      </button>
      <button
        type="button"
        className="titlebar-button titlebar-ai"
        title={withKeyHint(L("AIコマンド", "AI command"), keyHintOf("ai_bar"))}
        onClick={props.onAi}
      >
        ✦ AI
      </button>
      <button
        type="button"
        className="titlebar-button titlebar-settings"
        title={withKeyHint(L("設定", "Settings"), keyHintOf("settings"))}
        aria-pressed={overlays.settings.open}
        onClick={overlays.settings.toggle}
      >
        ⚙
      </button>
      {overlays.splitMenu.open && (
        <SplitMenu
          anchor={splitRef}
          profiles={props.profiles}
          onPreset={workspace.applyLayoutPreset}
          onSplit={workspace.splitActivePane}
          onClose={overlays.splitMenu.close}
        />
      )}
      {overlays.favMenu.open && (
        <FavoritesMenu
          anchor={favRef}
          favorites={props.favorites}
          currentFolder={facts.paneCwds.get(tab.activePane)}
          onOpen={(path) => workspace.addTab(path)}
          onClose={overlays.favMenu.close}
        />
      )}
      {overlays.arrMenu.open && (
        <LayoutsMenu
          anchor={arrRef}
          undoHint={keyHintOf("undo_move")}
          onEqualize={workspace.equalizePanes}
          arrangements={props.arrangements}
          onClose={overlays.arrMenu.close}
        />
      )}
    </header>
  );
}

interface MenuToggleProps {
  buttonRef: RefObject<HTMLButtonElement | null>;
  overlay: Overlay;
  title: string;
  children: ReactNode;
}

/** A title bar button that opens and closes its menu. */
function MenuToggle({ buttonRef, overlay, title, children }: MenuToggleProps) {
  return (
    <button ref={buttonRef} type="button" className="titlebar-button" title={title} aria-expanded={overlay.open} onClick={overlay.toggle}>
      {children}
    </button>
  );
}
