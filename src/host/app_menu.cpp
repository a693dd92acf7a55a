/*
 * Builds the application menu as plain data from static tables that hold each item's id, its two
 * labels and where its shortcut comes from. build_app_menu walks the tables, picks a language and
 * turns each section into items; a shortcut that follows the page is looked up in the given map
 * and translated to GTK's form by gtk_accelerator_of. Two parts are filled in separately: the pane
 * layout submenu, recognised by an empty id, and the numbered tabs, which replace an empty last
 * section. The tables are built once and never change, so each call depends only on its arguments.
 */
#include "host/app_menu.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ormavel::host {
namespace {

/// Where an item's shortcut comes from.
enum class Accel { map, fixed, none };

// The views point at string literals, so a spec can be copied freely. Leaving out source means the
// shortcut follows the map; an item that should show none has to say Accel::none.
struct ItemSpec {
  std::string_view id;
  std::string_view en, ja;
  Accel source = Accel::map;
  std::string_view fixed = {};  ///< GTK form, for Accel::fixed
};

using SectionSpec = std::vector<ItemSpec>;

// An empty label is not filled from the other language, so both titles are needed.
struct SubmenuSpec {
  std::string_view en, ja;
  std::vector<SectionSpec> sections;
};

// Two positions matter here: the last submenu must end with the empty section, because
// build_app_menu overwrites whatever stands there with the numbered tabs. An item with an empty id
// gets the pane layouts as its submenu, so an ordinary item needs an id.
const std::vector<SubmenuSpec>& menu_spec() {
  static const std::vector<SubmenuSpec> spec = {
      {"Ormavel",
       "Ormavel",
       {
           {{kAboutItem, "About Ormavel", "Ormavel について", Accel::none}},
           {{"restart_app", "Restart Ormavel", "Ormavel を再起動"}},
           {{"quit", "Quit Ormavel", "Ormavel を終了", Accel::fixed, kQuitAccel}},
       }},
      {"Edit",
       "編集",
       {
           {{"undo_move", "Undo Pane Move", "ペイン移動を取り消す"}},
           {{"copy", "Copy", "コピー", Accel::fixed, "<Control><Shift>c"},
            {"copy_output", "Copy command output", "コマンド出力をコピー"},
            {"paste", "Paste", "ペースト", Accel::fixed, "<Control><Shift>v"}},
           {{"select_all", "Select All", "すべて選択", Accel::fixed, "<Control><Shift>a"}},
           {{"clear_terminal", "Clear log", "ログをクリア"}, {"find", "Find…", "検索…"}},
       }},
      {"Shell",
       "シェル",
       {
           {{"ai_bar", "AI Command…", "AIコマンド…"}},
           {{"new_window", "New Window", "新規ウィンドウ"},
            {"new_tab", "New Tab", "新規タブ"},
            {"close_pane", "Close", "閉じる"}},
           {{"split_right", "Split Right", "右に分割"},
            {"split_down", "Split Down", "下に分割"},
            {"", "Pane Layout", "ペインの並べ方", Accel::none}},
           {{"save_cwd", "Save Current Directory", "現在のディレクトリを保存"},
            {"save_arrangement", "Layout Arrangement…", "レイアウト配置…"},
            {"import_iterm", "Import Layout from iTerm2", "iTerm2 から配置を取り込む", Accel::none}},
           {{"memory_stats", "Memory Usage…", "メモリ使用量…"},
            {"remote_pair", "Connect iPhone…", "iPhone と接続…", Accel::none}},
           {{"settings", "Settings…", "設定…"}},
       }},
      {"View",
       "表示",
       {
           {{"tab_next", "Next Tab (Right)", "次のタブ（右）"}, {"tab_prev", "Previous Tab (Left)", "前のタブ（左）"}},
           {{"pane_next", "Next Pane", "次のペイン"},
            {"pane_prev", "Previous Pane", "前のペイン"},
            {"terminal_next", "Next Terminal (Across Tabs)", "次のターミナル（タブをまたぐ）"},
            {"terminal_prev", "Previous Terminal (Across Tabs)", "前のターミナル（タブをまたぐ）"},
            {"zoom_pane", "Expand Pane to Full Window", "ペインを画面いっぱいに広げる"},
            {"layout_palette", "Rearrange Layout…", "配置を並べ替える…"},
            {"profile_jump", "Go to Profile…", "プロファイルへ移動…"},
            {"session_links", "Show Session Links…", "セッションの関係を見る…"}},
           {{"pane_focus_left", "Focus Pane Left", "左のペインへ移る"},
            {"pane_focus_down", "Focus Pane Down", "下のペインへ移る"},
            {"pane_focus_up", "Focus Pane Up", "上のペインへ移る"},
            {"pane_focus_right", "Focus Pane Right", "右のペインへ移る"}},
           {{"pane_move_left", "Swap Pane Left", "ペインを左と入れ替える"},
            {"pane_move_down", "Swap Pane Down", "ペインを下と入れ替える"},
            {"pane_move_up", "Swap Pane Up", "ペインを上と入れ替える"},
            {"pane_move_right", "Swap Pane Right", "ペインを右と入れ替える"}},
           {{"cmd_prev", "Previous Command", "前のコマンドへ"}, {"cmd_next", "Next Command", "次のコマンドへ"}},
           {{"font_inc", "Increase Font Size", "文字を大きく"},
            {"font_dec", "Decrease Font Size", "文字を小さく"},
            {"font_reset", "Reset Font Size", "文字サイズをリセット"}},
           {},  // the numbered tabs, made below
       }},
  };
  return spec;
}

// Kept apart from menu_spec because these items hang below another item. Each has an id, which is
// what ends the recursion in make_section after one level.
const SectionSpec& pane_layout_spec() {
  static const SectionSpec spec = {
      {"layout_cols2", "2 Side by Side", "水平2つ", Accel::none},
      {"layout_rows2", "2 Stacked", "上下2つ", Accel::none},
      {"layout_grid4", "4 in a Grid", "上下水平4つ", Accel::none},
      {"layout_cols4", "4 Side by Side", "水平4つ", Accel::none},
      {"layout_grid8", "8 in a Grid", "上下水平8つ", Accel::none},
  };
  return spec;
}

// The shortcut stays empty for Accel::none, for an id the map lacks and for a text
// gtk_accelerator_of cannot translate, so a bad entry costs the item its shortcut but not its
// place in the menu.
AppMenuItem make_item(const ItemSpec& spec, const AcceleratorMap& accels, bool english) {
  AppMenuItem item{std::string(spec.id), std::string(english ? spec.en : spec.ja), {}, {}};
  if (spec.source == Accel::fixed) item.accel = spec.fixed;
  if (spec.source == Accel::map) {
    const auto it = accels.find(spec.id);
    if (it != accels.end()) item.accel = gtk_accelerator_of(it->second).value_or("");
  }
  return item;
}

AppMenuSection make_section(const SectionSpec& spec, const AcceleratorMap& accels, bool english) {
  AppMenuSection section;
  for (const ItemSpec& item : spec) {
    section.push_back(make_item(item, accels, english));
    // A submenu is a list of sections, so the layouts are wrapped as a single one.
    if (item.id.empty()) section.back().submenu = {make_section(pane_layout_spec(), accels, english)};
  }
  return section;
}

// These shortcuts are written directly in GTK's form and skip the map: n = 3 gives id "tab_3",
// label "Tab 3" in English and "<Alt>3".
AppMenuSection numbered_tabs(bool english) {
  AppMenuSection section;
  for (int n = 1; n <= 9; ++n) {
    const std::string digit = std::to_string(n);
    section.push_back({"tab_" + digit, english ? "Tab " + digit : digit + " 番目のタブ", "<Alt>" + digit, {}});
  }
  return section;
}

/// A key of the page's accelerator texts and its GTK key name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kNamedKeys{{
    {"Left", "Left"}, {"Right", "Right"}, {"Up", "Up"}, {"Down", "Down"}, {"Space", "space"},
    {"Escape", "Escape"}, {"Enter", "Return"}, {"Tab", "Tab"}, {"Backspace", "BackSpace"},
    {"Plus", "equal"},  // the =/+ key, as the page means it
    {"\\", "backslash"}, {",", "comma"}, {"[", "bracketleft"}, {"]", "bracketright"}, {"-", "minus"},
    {".", "period"}, {"/", "slash"}, {";", "semicolon"}, {"'", "apostrophe"},
}};

// Ctrl and CmdOrCtrl give the same GTK modifier, so a text that names both counts as a repeat and
// is refused.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModifiers{{
    {"Cmd", "<Super>"}, {"Ctrl", "<Control>"}, {"Alt", "<Alt>"}, {"Shift", "<Shift>"}, {"CmdOrCtrl", "<Control>"},
}};

std::optional<std::string_view> gtk_key(std::string_view key) {
  for (const auto& [page, gtk] : kNamedKeys)
    if (key == page) return gtk;
  return std::nullopt;
}

}  // namespace

// Cuts modifiers off the front one at a time and keeps their order, then translates what is left
// as the key. "Ctrl+Shift+\" collects "<Control>" and "<Shift>", leaves "\" and returns
// "<Control><Shift>backslash". Words match by exact case, and an empty text or one that ends after
// a modifier, such as "Ctrl+", returns none.
std::optional<std::string> gtk_accelerator_of(std::string_view page_accel) {
  std::string modifiers;
  std::string_view rest = page_accel;
  // Modifiers come first, each followed by "+"; the key is what remains (the =/+ key is "Plus").
  for (;;) {
    const auto plus = rest.find('+');
    // A leading "+" ends the loop instead of giving an empty modifier. "Ctrl++" thus leaves "+" as
    // the key, which the table does not list, so the result is none; that key has to be written
    // "Plus".
    if (plus == std::string_view::npos || plus == 0) break;
    const std::string_view word = rest.substr(0, plus);
    const auto* found = std::find_if(kModifiers.begin(), kModifiers.end(), [&](const auto& m) { return m.first == word; });
    if (found == kModifiers.end()) return std::nullopt;
    // The angle brackets are part of the search, so a hit is a whole modifier and not a piece of a
    // longer name.
    if (modifiers.find(found->second) != std::string::npos) return std::nullopt;
    modifiers += found->second;
    rest.remove_prefix(plus + 1);
  }
  // Letters are accepted in upper case only and come out in lower case: "Ctrl+T" becomes
  // "<Control>t", while "Ctrl+t" falls through to the named keys and gives none. Digits stay as
  // they are.
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9')))
    return modifiers + static_cast<char>(rest[0] >= 'A' && rest[0] <= 'Z' ? rest[0] - 'A' + 'a' : rest[0]);
  if (const auto key = gtk_key(rest)) return modifiers + std::string(*key);
  return std::nullopt;
}

// terminal_next and terminal_prev have no entry, so with this map the menu lists them without a
// shortcut. The fixed items are absent because make_item does not look them up.
const AcceleratorMap& default_accelerators() {
  // The same keys as the page's key table; a page test holds the two together.
  static const AcceleratorMap map = {
      {"new_window", "Ctrl+Shift+N"}, {"new_tab", "Ctrl+Shift+T"}, {"restart_app", "Ctrl+Alt+Shift+R"},
      {"close_pane", "Ctrl+Shift+W"}, {"split_right", "Ctrl+Shift+\\"}, {"split_down", "Ctrl+Alt+Shift+\\"},
      {"undo_move", "Ctrl+Shift+Z"}, {"pane_move_left", "Ctrl+Alt+Shift+Left"},
      {"pane_move_down", "Ctrl+Alt+Shift+Down"}, {"pane_move_up", "Ctrl+Alt+Shift+Up"},
      {"pane_move_right", "Ctrl+Alt+Shift+Right"}, {"pane_focus_left", "Ctrl+Shift+Left"},
      {"pane_focus_down", "Ctrl+Shift+Down"}, {"pane_focus_up", "Ctrl+Shift+Up"},
      {"pane_focus_right", "Ctrl+Shift+Right"}, {"pane_next", "Ctrl+Shift+]"}, {"pane_prev", "Ctrl+Shift+["},
      {"zoom_pane", "Ctrl+Alt+Shift+Enter"}, {"layout_palette", "Ctrl+Alt+Shift+P"},
      {"profile_jump", "Ctrl+Shift+P"}, {"tab_next", "Ctrl+Tab"}, {"tab_prev", "Ctrl+Shift+Tab"},
      {"session_links", "Ctrl+Alt+Shift+L"}, {"find", "Ctrl+Shift+F"}, {"settings", "Ctrl+Shift+,"},
      {"memory_stats", "Ctrl+Alt+Shift+M"},
      {"ai_bar", "Ctrl+Alt+Shift+K"}, {"clear_terminal", "Ctrl+Shift+K"}, {"save_cwd", "Ctrl+Shift+D"},
      {"save_arrangement", "Ctrl+Alt+Shift+S"}, {"copy_output", "Ctrl+Alt+Shift+C"}, {"cmd_prev", "Alt+Shift+Up"},
      {"cmd_next", "Alt+Shift+Down"}, {"font_inc", "Ctrl+Plus"}, {"font_dec", "Ctrl+-"}, {"font_reset", "Ctrl+0"}
  };
  return map;
}

AppMenu build_app_menu(const AcceleratorMap& accels, std::string_view lang) {
  const bool english = lang == "en";
  AppMenu menu;
  for (const SubmenuSpec& spec : menu_spec()) {
    AppSubmenu submenu{std::string(english ? spec.en : spec.ja), {}};
    for (const SectionSpec& section : spec.sections) submenu.sections.push_back(make_section(section, accels, english));
    menu.push_back(std::move(submenu));
  }
  // This relies on the table's order: back() is the View submenu and its last section is the empty
  // placeholder. A submenu added after View, or a section after the placeholder, would lose its
  // last section to the tabs.
  menu.back().sections.back() = numbered_tabs(english);
  return menu;
}

}  // namespace ormavel::host
