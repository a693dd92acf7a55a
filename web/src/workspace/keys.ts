// The workspace's configurable actions with their Linux default keys, and how key combinations are
// written: as the handler compares them, as a hint for the user, and as accelerators for the menu.

type Pair = readonly [ja: string, en: string];

const WINDOW: Pair = ["ウィンドウ", "Window"];
const MOVE_PANES: Pair = ["ペイン移動", "Move panes"];
const TABS: Pair = ["タブ", "Tabs"];
const VIEW: Pair = ["表示・操作", "View & actions"];

/**
 * Every configurable action, in lookup order (the first action holding a key wins). Where the Mac
 * uses Cmd, Linux uses Ctrl+Shift, so Ctrl+letter stays with the terminal; a Shift the Mac adds on
 * top becomes Ctrl+Alt+Shift. Pane focus takes Ctrl+Shift+arrow, so the previous and next command
 * use Alt+Shift+Up/Down. Desktops keep Alt+Tab, so the terminal switcher sits on Ctrl+Alt+PgDn/PgUp,
 * beside Ctrl+PgDn/PgUp for tabs. Font sizes use the browser's own Ctrl+= / Ctrl+- / Ctrl+0.
 * A browser keeps its window and tab keys (Ctrl+Shift+W, Ctrl+Tab...) and never passes them to the
 * page, so in a browser tab those actions default to `browserKey` instead.
 */
export const KEY_ACTIONS = [
  { id: "new_window", group: WINDOW, label: ["新規ウィンドウ", "New window"], defaultKey: "ctrl+shift+n", browserKey: "ctrl+alt+shift+n" },
  { id: "new_tab", group: WINDOW, label: ["新規タブ", "New tab"], defaultKey: "ctrl+shift+t", browserKey: "ctrl+alt+shift+t" },
  { id: "restart_app", group: WINDOW, label: ["アプリを再起動", "Restart the app"], defaultKey: "ctrl+alt+shift+r" },
  { id: "close_pane", group: WINDOW, label: ["ペイン／タブを閉じる", "Close pane / tab"], defaultKey: "ctrl+shift+w", browserKey: "ctrl+alt+shift+w" },
  { id: "split_right", group: WINDOW, label: ["右に分割", "Split right"], defaultKey: "ctrl+shift+\\" },
  { id: "split_down", group: WINDOW, label: ["下に分割", "Split down"], defaultKey: "ctrl+alt+shift+\\" },
  { id: "undo_move", group: MOVE_PANES, label: ["ペイン移動を取り消す", "Undo pane move"], defaultKey: "ctrl+shift+z" },
  { id: "pane_move_left", group: MOVE_PANES, label: ["ペインを左へ", "Move pane left"], defaultKey: "ctrl+alt+shift+arrowleft" },
  { id: "pane_move_down", group: MOVE_PANES, label: ["ペインを下へ", "Move pane down"], defaultKey: "ctrl+alt+shift+arrowdown" },
  { id: "pane_move_up", group: MOVE_PANES, label: ["ペインを上へ", "Move pane up"], defaultKey: "ctrl+alt+shift+arrowup" },
  { id: "pane_move_right", group: MOVE_PANES, label: ["ペインを右へ", "Move pane right"], defaultKey: "ctrl+alt+shift+arrowright" },
  { id: "pane_focus_left", group: MOVE_PANES, label: ["左のペインへ移る", "Focus the pane to the left"], defaultKey: "ctrl+shift+arrowleft" },
  { id: "pane_focus_down", group: MOVE_PANES, label: ["下のペインへ移る", "Focus the pane below"], defaultKey: "ctrl+shift+arrowdown" },
  { id: "pane_focus_up", group: MOVE_PANES, label: ["上のペインへ移る", "Focus the pane above"], defaultKey: "ctrl+shift+arrowup" },
  { id: "pane_focus_right", group: MOVE_PANES, label: ["右のペインへ移る", "Focus the pane to the right"], defaultKey: "ctrl+shift+arrowright" },
  { id: "pane_next", group: MOVE_PANES, label: ["次のペイン", "Next pane"], defaultKey: "ctrl+shift+]" },
  { id: "pane_prev", group: MOVE_PANES, label: ["前のペイン", "Previous pane"], defaultKey: "ctrl+shift+[" },
  { id: "terminal_next", group: MOVE_PANES, label: ["次のターミナル（タブをまたぐ）", "Next terminal (across tabs)"], defaultKey: "ctrl+alt+pagedown" },
  { id: "terminal_prev", group: MOVE_PANES, label: ["前のターミナル（タブをまたぐ）", "Previous terminal (across tabs)"], defaultKey: "ctrl+alt+pageup" },
  { id: "zoom_pane", group: MOVE_PANES, label: ["ペインを画面いっぱいに広げる", "Expand pane to full window"], defaultKey: "ctrl+alt+shift+enter" },
  { id: "layout_palette", group: MOVE_PANES, label: ["配置を並べ替える", "Rearrange layout"], defaultKey: "ctrl+alt+shift+p" },
  { id: "profile_jump", group: MOVE_PANES, label: ["プロファイルへ移動", "Go to profile"], defaultKey: "ctrl+shift+p" },
  { id: "tab_next", group: TABS, label: ["次のタブ", "Next tab"], defaultKey: "ctrl+tab", browserKey: "ctrl+alt+shift+]" },
  { id: "tab_prev", group: TABS, label: ["前のタブ", "Previous tab"], defaultKey: "ctrl+shift+tab", browserKey: "ctrl+alt+shift+[" },
  { id: "session_links", group: VIEW, label: ["セッションの関係を見る", "Show session links"], defaultKey: "ctrl+alt+shift+l" },
  { id: "find", group: VIEW, label: ["検索", "Find"], defaultKey: "ctrl+shift+f" },
  { id: "settings", group: VIEW, label: ["設定を開く", "Open settings"], defaultKey: "ctrl+shift+," },
  { id: "memory_stats", group: VIEW, label: ["メモリ使用量", "Memory Usage"], defaultKey: "ctrl+alt+shift+m" },
  { id: "remote_pair", group: VIEW, label: ["iPhone と接続…", "Connect iPhone…"], defaultKey: "" },
  { id: "ai_bar", group: VIEW, label: ["AIコマンド", "AI command"], defaultKey: "ctrl+alt+shift+k" },
  { id: "clear_terminal", group: VIEW, label: ["ログをクリア", "Clear log"], defaultKey: "ctrl+shift+k" },
  { id: "save_cwd", group: VIEW, label: ["現在のディレクトリを保存", "Save current directory"], defaultKey: "ctrl+shift+d" },
  { id: "save_arrangement", group: VIEW, label: ["レイアウト配置", "Layout arrangement"], defaultKey: "ctrl+alt+shift+s" },
  { id: "copy_output", group: VIEW, label: ["コマンド出力をコピー", "Copy command output"], defaultKey: "ctrl+alt+shift+c" },
  { id: "cmd_prev", group: VIEW, label: ["前のコマンドへ", "Previous command"], defaultKey: "alt+shift+arrowup" },
  { id: "cmd_next", group: VIEW, label: ["次のコマンドへ", "Next command"], defaultKey: "alt+shift+arrowdown" },
  { id: "font_inc", group: VIEW, label: ["文字を大きく", "Increase font size"], defaultKey: "ctrl+=" },
  { id: "font_dec", group: VIEW, label: ["文字を小さく", "Decrease font size"], defaultKey: "ctrl+-" },
  { id: "font_reset", group: VIEW, label: ["文字サイズをリセット", "Reset font size"], defaultKey: "ctrl+0" },
] as const satisfies readonly { id: string; group: Pair; label: Pair; defaultKey: string; browserKey?: string }[];

export type KeyAction = (typeof KEY_ACTIONS)[number];

/** The action's default key on a desktop window, or in a browser tab. */
export const defaultKeyOf = (action: KeyAction, inBrowser: boolean): string =>
  inBrowser && "browserKey" in action ? action.browserKey : action.defaultKey;

/**
 * Keys that are not in the table and cannot be bound: the Linux terminals' copy, paste and select
 * all, and the tab keys Linux users try first. They act only when no binding holds the key.
 */
export const FIXED_KEYS: Readonly<Record<string, string>> = {
  "ctrl+shift+c": "copy",
  "ctrl+shift+v": "paste",
  "ctrl+shift+a": "select_all",
  "ctrl+pagedown": "tab_next",
  "ctrl+pageup": "tab_prev",
};

/** Alt with a digit 1–9 and nothing else goes to that tab. */
export function tabDigitAction(combo: string): string | null {
  const match = /^alt\+([1-9])$/.exec(combo);
  return match ? `tab_${match[1]}` : null;
}

const MODIFIER_KEYS = new Set(["Meta", "Control", "Alt", "Shift"]);

/** With Shift held these keys report another character; the combination names the key itself. */
const UNSHIFTED: Readonly<Record<string, string>> = {
  Backslash: "\\", BracketLeft: "[", BracketRight: "]", Minus: "-", Equal: "=", Semicolon: ";", Quote: "'",
  Comma: ",", Period: ".", Slash: "/", Backquote: "`", Digit0: "0", Digit1: "1", Digit2: "2", Digit3: "3",
  Digit4: "4", Digit5: "5", Digit6: "6", Digit7: "7", Digit8: "8", Digit9: "9",
};

/** "cmd+ctrl+alt+shift+key" with the held modifiers in that order; "" for a modifier alone. */
export function comboOf(event: Pick<KeyboardEvent, "key" | "code" | "metaKey" | "ctrlKey" | "altKey" | "shiftKey">): string {
  if (MODIFIER_KEYS.has(event.key)) return "";
  const key = (event.shiftKey && UNSHIFTED[event.code]) || event.key.toLowerCase();
  const held = [event.metaKey && "cmd", event.ctrlKey && "ctrl", event.altKey && "alt", event.shiftKey && "shift"];
  return [...held.filter(Boolean), key].join("+");
}

/** Splits a combination into its modifiers and key; the key may itself be "+". */
function partsOf(combo: string): { modifiers: string[]; key: string } {
  const modifiers: string[] = [];
  let rest = combo;
  for (const modifier of ["cmd", "ctrl", "alt", "shift"]) {
    if (rest.startsWith(`${modifier}+`) && rest.length > modifier.length + 1) {
      modifiers.push(modifier);
      rest = rest.slice(modifier.length + 1);
    }
  }
  return { modifiers, key: rest };
}

const HINT_KEYS: Readonly<Record<string, string>> = {
  arrowleft: "←", arrowright: "→", arrowup: "↑", arrowdown: "↓", " ": "Space", escape: "Esc", enter: "Enter",
  tab: "Tab", backspace: "Backspace", pageup: "PgUp", pagedown: "PgDn",
};
const HINT_MODIFIERS: Readonly<Record<string, string>> = { cmd: "Super", ctrl: "Ctrl", alt: "Alt", shift: "Shift" };

/** How a key is written for the user on Linux: "Ctrl+Shift+W"; "" for no key. */
export function keyHint(combo: string): string {
  if (!combo) return "";
  const { modifiers, key } = partsOf(combo);
  const name = HINT_KEYS[key] ?? (key.length === 1 ? key.toUpperCase() : key.charAt(0).toUpperCase() + key.slice(1));
  return [...modifiers.map((m) => HINT_MODIFIERS[m]), name].join("+");
}

const ACCEL_MODIFIERS: Readonly<Record<string, string>> = { cmd: "Cmd", ctrl: "Ctrl", alt: "Alt", shift: "Shift" };
const ACCEL_KEYS: Readonly<Record<string, string>> = {
  arrowleft: "Left", arrowright: "Right", arrowup: "Up", arrowdown: "Down", " ": "Space", escape: "Escape",
  enter: "Enter", tab: "Tab", backspace: "Backspace", "=": "Plus", "+": "Plus",
};
const ACCEL_CHARACTERS = new Set(["\\", ",", "[", "]", "-", ".", "/", ";", "'"]);

/** The menu's accelerator for a combination ("ctrl+shift+t" gives "Ctrl+Shift+T"); null when the menu has no such key. */
export function acceleratorOf(combo: string): string | null {
  if (!combo) return null;
  const { modifiers, key } = partsOf(combo);
  const name =
    ACCEL_KEYS[key] ?? (ACCEL_CHARACTERS.has(key) ? key : /^[a-z0-9]$/.test(key) ? key.toUpperCase() : null);
  return name === null ? null : [...modifiers.map((m) => ACCEL_MODIFIERS[m]), name].join("+");
}
