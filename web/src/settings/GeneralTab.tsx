// The General tab: app-wide preferences that are not about one profile.
import { LanguageSelect } from "../i18n/LanguageSelect";
import { useL } from "../i18n/LangProvider";
import { withKeyMarks } from "../workspace/keybindings";
import type { AppPrefs } from "./settingsRecords";
import { Choice, SettingsGroup, SettingsRow, Switch } from "./SettingsGroup";

type Pair = readonly [ja: string, en: string];

type SwitchField = "focusFollowsMouse" | "swipeSwitchesTabs" | "swipeZoomsPane";
type ChoiceField = "aiInputMode" | "switcherLayout";

/** Groups 1 to 5: one switch or one choice of an app preference, with its explanation below. */
type SimpleGroup = { label: Pair; footer: Pair } & (
  | { field: SwitchField }
  | { field: ChoiceField; options: readonly (readonly [string, Pair])[] }
);

const SIMPLE_GROUPS: readonly SimpleGroup[] = [
  {
    field: "aiInputMode",
    label: ["AI入力の表示", "AI input"],
    options: [
      ["bar", ["常設バー（下部・かんたん）", "Docked bar (bottom, easy)"]],
      ["palette", ["パレット（⌘⇧Kで中央に開く）", "Palette (open at center with ⌘⇧K)"]],
    ],
    footer: [
      "「常設バー」は画面下に入力欄を常に出します（ターミナルに不慣れな方向け）。「パレット」は普段は隠れ、⌘⇧Kで中央に開きます（上級者向け）。",
      "The docked bar keeps an input at the bottom of the screen (for people new to the terminal). The palette stays hidden and opens at the center with ⌘⇧K (for advanced users).",
    ],
  },
  {
    field: "focusFollowsMouse",
    label: ["マウスオンでフォーカス", "Focus follows mouse"],
    footer: [
      "マウスポインタを乗せたペインへ、クリックなしでフォーカス（入力先）を移します。",
      "Moves focus (keyboard input) to the pane under the mouse pointer without clicking.",
    ],
  },
  {
    field: "swipeSwitchesTabs",
    label: ["2本指スワイプでタブを切り替え", "Two-finger swipe switches tabs"],
    footer: [
      "トラックパッドを2本指で左右に大きく払うと、隣のタブへ移ります。上下のスクロールとは取り違えません。",
      "Swipe left or right across the trackpad with two fingers to move to the next or previous tab. Scrolling up and down is left alone.",
    ],
  },
  {
    field: "swipeZoomsPane",
    label: ["3本指スワイプでペインを広げる", "Three-finger swipe expands the pane"],
    footer: [
      "トラックパッドを3本指で上に払うと、今のペインが画面いっぱいに広がります。下に払うと元の分割に戻ります。デスクトップが3本指の払いを自分のジェスチャ（作業領域の一覧や切り替え）に使っていると、そちらが先に動きます。その場合はデスクトップの設定でそのジェスチャを変えてください。",
      "Swipe up across the trackpad with three fingers to expand the current pane to the whole window, and swipe down to return to the split. If your desktop uses three-finger swipes for its own gestures (the workspace overview or switching), those take over first: change them in the desktop's settings.",
    ],
  },
  {
    field: "switcherLayout",
    label: ["切り替え画面の並べ方", "Switcher layout"],
    options: [
      ["grid", ["タブごとの一覧（アイコン）", "Grid by tab (icons)"]],
      ["list", ["縦並び（作業と状況）", "List (work and state)"]],
    ],
    footer: [
      "⌥⇥ で出る切り替え画面の並べ方です。「タブごとの一覧」はタブを段にしてアイコンを大きく並べます。「縦並び」は1行に1つ並べ、プロファイル名・いま動いている作業・状況（処理中／確認待ち／完了）を出します。AI を何本も走らせているときは、どれが返事を待っているかを縦並びで探せます。",
      "How the ⌥⇥ switcher lays out terminals. The grid puts each tab on its own row with large icons. The list puts one terminal per line with its profile name, the work running in it, and its state (running, waiting, finished), so you can find which AI is waiting for you.",
    ],
  },
];

const TITLE_FORMATS: readonly (readonly [AppPrefs["tabTitleFormat"], Pair])[] = [
  ["tail", ["カレントディレクトリ（例: ormavel）", "Current directory (e.g. ormavel)"]],
  ["two", ["末尾2階層（例: dev/ormavel）", "Last 2 levels (e.g. dev/ormavel)"]],
  ["full", ["フルパス（例: ~/dev/ormavel）", "Full path (e.g. ~/dev/ormavel)"]],
  ["custom", ["カスタム（書式を指定）", "Custom (template)"]],
];

const TITLE_TOKENS: readonly (readonly [string, Pair])[] = [
  ["{dir}", ["カレントディレクトリ末尾（例: ormavel）", "Current directory name (e.g. ormavel)"]],
  ["{path}", ["フルパス（ホームは ~）", "Full path (home as ~)"]],
  ["{path2}", ["末尾2階層（例: dev/ormavel）", "Last 2 levels (e.g. dev/ormavel)"]],
  ["{title}", ["シェル/プログラムが出したタイトル（vim・ssh 等）", "Title set by the shell/program (vim, ssh, …)"]],
  ["{index}", ["タブ番号（1始まり）", "Tab number (1-based)"]],
];

interface GeneralTabProps {
  prefs: AppPrefs;
  update(patch: Partial<AppPrefs>): void;
  /** The key of an action as the user writes it; "" when it has none. */
  keyHintOf(action: string): string;
}

/** The texts name the AI input's and the switcher's keys by the bindings in use. */
const KEY_MARKS: readonly (readonly [mark: string, action: string])[] = [
  ["⌘⇧K", "ai_bar"],
  ["⌥⇥", "terminal_next"],
];

export function GeneralTab({ prefs, update, keyHintOf }: GeneralTabProps) {
  const { L: translate, Lpair: translatePair } = useL();
  const withKeys = (text: string) => withKeyMarks(text, KEY_MARKS, keyHintOf, translate("なし", "None"));
  const L = (ja: string, en: string) => withKeys(translate(ja, en));
  const Lp = (pair: Pair) => withKeys(translatePair(pair));
  const labelled = <T extends string>(options: readonly (readonly [T, Pair])[]) =>
    options.map(([id, pair]) => [id, Lp(pair)] as const);

  const tabTitle = L("タブの表示", "Tab title");
  const format = L("書式", "Format");
  const language = L("言語", "Language");

  return (
    <>
      {SIMPLE_GROUPS.map((group) => {
        const label = Lp(group.label);
        return (
          <SettingsGroup key={group.field} footer={Lp(group.footer)}>
            <SettingsRow label={label}>
              {"options" in group ? (
                <Choice
                  label={label}
                  value={prefs[group.field]}
                  options={labelled(group.options)}
                  onChange={(value) => update({ [group.field]: value })}
                />
              ) : (
                <Switch label={label} checked={prefs[group.field]} onChange={(on) => update({ [group.field]: on })} />
              )}
            </SettingsRow>
          </SettingsGroup>
        );
      })}

      <SettingsGroup
        title={L("タブ", "Tabs")}
        footer={L(
          "タブ名の付け方です。プリセット選択時は、vim や ssh などプログラムが独自タイトルを出す場合そちらを優先します。個別のタブはダブルクリックで手動リネームできます。",
          "How tab names are formed. With a preset, a program that sets its own title (vim, ssh, …) takes precedence. Double-click a tab to rename it manually.",
        )}
      >
        <SettingsRow label={tabTitle}>
          <Choice
            label={tabTitle}
            value={prefs.tabTitleFormat}
            options={labelled(TITLE_FORMATS)}
            onChange={(tabTitleFormat) => update({ tabTitleFormat })}
          />
        </SettingsRow>
        {prefs.tabTitleFormat === "custom" && (
          <>
            <SettingsRow label={format}>
              <input
                type="text"
                aria-label={format}
                placeholder="{index}: {dir}"
                value={prefs.tabTitleTemplate}
                onChange={(e) => update({ tabTitleTemplate: e.target.value })}
              />
            </SettingsRow>
            <div className="settings-tokens">
              <div>{L("使えるトークン:", "Available tokens:")}</div>
              {TITLE_TOKENS.map(([token, pair]) => (
                <div key={token} className="settings-token">
                  <code>{token}</code> {Lp(pair)}
                </div>
              ))}
            </div>
          </>
        )}
      </SettingsGroup>

      <SettingsGroup
        footer={L(
          "訳がまだ無い文言は英語で表示されます。割合が付いている言語は、その分だけ翻訳が入っています。",
          "Text without a translation is shown in English. Languages with a percentage are only partly translated.",
        )}
      >
        <SettingsRow label={language}>
          <LanguageSelect />
        </SettingsRow>
      </SettingsGroup>
    </>
  );
}
