/*
 * Builds the application menu from small accelerator maps and language tags, then checks its
 * order, labels and shortcuts. Most tests flatten the nested result with items_of or look an entry
 * up by id with item, so they do not depend on which submenu holds it. The last test leaves the
 * menu aside and feeds key strings straight to gtk_accelerator_of, the converter whose output form
 * the other tests expect in accel. No state is shared: each test builds its own menus.
 */
#include "host/app_menu.h"

#include <gtest/gtest.h>

namespace ormavel::host {
namespace {

/// Every item of the menu, submenus included, in order.
std::vector<AppMenuItem> items_of(const AppMenu& menu) {
  std::vector<AppMenuItem> all;
  // The lambda takes itself as an argument because a variable declared with auto cannot be named
  // in its own initializer. An item without a submenu ends the recursion, as its section list is
  // empty.
  const auto walk = [&](const std::vector<AppMenuSection>& sections, const auto& self) -> void {
    for (const auto& section : sections)
      for (const auto& item : section) {
        // The parent goes in before its submenu, which is why "[Pane Layout]" stands ahead of
        // "layout_cols2" in the expected order.
        all.push_back(item);
        self(item.submenu, self);
      }
  };
  for (const auto& submenu : menu) walk(submenu.sections, walk);
  return all;
}

// Returns a copy of the first item with this id. An unknown id marks the test as failed but does
// not stop it: the caller gets an empty item and its own comparison still runs.
AppMenuItem item(const AppMenu& menu, std::string_view id) {
  for (auto& i : items_of(menu))
    if (i.id == id) return i;
  ADD_FAILURE() << "no item " << id;
  return {};
}

TEST(AppMenu, ShowsTheDefaultKeysBeforeThePageSendsAny) {
  const AppMenu menu = build_app_menu(default_accelerators(), "ja");
  EXPECT_EQ(item(menu, "new_tab").accel, "<Control><Shift>t");
  EXPECT_EQ(item(menu, "split_right").accel, "<Control><Shift>backslash");
  EXPECT_EQ(item(menu, "font_inc").accel, "<Control>equal");
  // Every default must convert, not just the three spelled out above; the id and key are printed
  // for one that does not.
  for (const auto& [id, accel] : default_accelerators()) EXPECT_TRUE(gtk_accelerator_of(accel)) << id << " " << accel;
}

TEST(AppMenu, EnglishOnlyForExactlyEn) {
  struct Case {
    const char* lang;
    const char* edit;
    const char* new_tab;
    const char* tab3;
  };
  // The match is exact and case-sensitive: "EN", an empty tag and languages with no texts of their
  // own all get the Japanese labels.
  const Case cases[] = {
      {"en", "Edit", "New Tab", "Tab 3"},
      {"ja", "編集", "新規タブ", "3 番目のタブ"},
      {"de", "編集", "新規タブ", "3 番目のタブ"},
      {"zh-Hans", "編集", "新規タブ", "3 番目のタブ"},
      {"", "編集", "新規タブ", "3 番目のタブ"},
      {"EN", "編集", "新規タブ", "3 番目のタブ"},
  };
  for (const auto& c : cases) {
    const AppMenu menu = build_app_menu({}, c.lang);
    // ASSERT rather than EXPECT, since the indexing below would read past the end of a shorter
    // menu.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].title, "Ormavel") << c.lang;
    EXPECT_EQ(menu[1].title, c.edit) << c.lang;
    EXPECT_EQ(item(menu, "new_tab").label, c.new_tab) << c.lang;
    EXPECT_EQ(item(menu, "tab_3").label, c.tab3) << c.lang;
  }
}

TEST(AppMenu, HoldsTheItemsInOrderWithThePaneLayoutSubmenu) {
  const AppMenu menu = build_app_menu({}, "en");
  std::vector<std::string> ids;
  // An item that only opens a submenu has no id, so its label in brackets keeps its place visible
  // in the list.
  for (const auto& i : items_of(menu)) ids.push_back(i.id.empty() ? "[" + i.label + "]" : i.id);
  const std::vector<std::string> expected = {
      "about", "restart_app", "quit", "undo_move", "copy", "copy_output", "paste", "select_all", "clear_terminal",
      "find", "ai_bar", "new_window", "new_tab", "close_pane", "split_right", "split_down", "[Pane Layout]",
      "layout_cols2", "layout_rows2", "layout_grid4", "layout_cols4", "layout_grid8", "save_cwd", "save_arrangement",
      "import_iterm", "memory_stats", "remote_pair", "settings", "tab_next", "tab_prev", "pane_next", "pane_prev",
      "terminal_next", "terminal_prev", "zoom_pane", "layout_palette", "profile_jump", "session_links",
      "pane_focus_left", "pane_focus_down", "pane_focus_up", "pane_focus_right", "pane_move_left", "pane_move_down",
      "pane_move_up", "pane_move_right", "cmd_prev", "cmd_next", "font_inc", "font_dec", "font_reset", "tab_1",
      "tab_2", "tab_3", "tab_4", "tab_5", "tab_6", "tab_7", "tab_8", "tab_9"};
  EXPECT_EQ(ids, expected);
  // Flattening loses the grouping, so the section counts are checked separately; moving an item
  // across a separator without changing the order would not show in the ids.
  EXPECT_EQ(menu[2].sections.size(), 6u);  // the Shell submenu's separators
  EXPECT_EQ(menu[3].sections.size(), 7u);
}

TEST(AppMenu, ShortcutsFollowTheMapExceptTheFixedOnes) {
  // No map: only the fixed shortcuts remain.
  for (const auto& i : items_of(build_app_menu({}, "en"))) {
    // The length test picks out "tab_1" to "tab_9", which have five characters; "tab_next" and
    // "tab_prev" share the prefix but have eight and follow the map.
    const bool fixed = i.id == "quit" || i.id == "copy" || i.id == "paste" || i.id == "select_all" ||
                       (i.id.starts_with("tab_") && i.id.size() == 5);
    EXPECT_EQ(!i.accel.empty(), fixed) << i.id;
  }
  const AppMenu empty = build_app_menu({}, "en");
  EXPECT_EQ(item(empty, "quit").accel, "<Control><Shift>q");
  EXPECT_EQ(item(empty, "copy").accel, "<Control><Shift>c");
  EXPECT_EQ(item(empty, "tab_9").accel, "<Alt>9");

  // Mixes entries that must take effect with ones that must not: an unknown modifier, keys for two
  // items that stay without a shortcut, and new keys for fixed items.
  const AppMenu moved = build_app_menu({{"pane_next", "Ctrl+Alt+N"},
                                        {"new_tab", "Ctrl+Shift+T"},
                                        {"find", "Ctrl+Hyper+F"},  // unparseable: only this one goes
                                        {"layout_cols2", "Ctrl+1"},
                                        {"import_iterm", "Ctrl+2"},
                                        {"quit", "Ctrl+Q"},
                                        {"copy", "Ctrl+C"},
                                        {"tab_1", "Ctrl+1"}},
                                       "en");
  EXPECT_EQ(item(moved, "pane_next").accel, "<Control><Alt>n");
  EXPECT_EQ(item(moved, "new_tab").accel, "<Control><Shift>t");
  EXPECT_EQ(item(moved, "find").accel, "");
  // An empty result although a key was sent: for these two items the entry in the map leaves no
  // shortcut behind.
  EXPECT_EQ(item(moved, "layout_cols2").accel, "");
  EXPECT_EQ(item(moved, "import_iterm").accel, "");
  // The fixed items keep their own keys whatever the map says, so "Ctrl+Q" does not replace
  // Ctrl+Shift+Q.
  EXPECT_EQ(item(moved, "quit").accel, "<Control><Shift>q");
  EXPECT_EQ(item(moved, "copy").accel, "<Control><Shift>c");
  EXPECT_EQ(item(moved, "tab_1").accel, "<Alt>1");
  EXPECT_EQ(item(moved, "pane_prev").accel, "");  // not sent: no shortcut, whatever it had before
}

TEST(AppMenu, PageAcceleratorsInGtkForm) {
  // Letters come in upper case and leave in lower case, and some keys change name, such as Enter
  // to Return. As "+" separates the parts, the plus key must be spelled "Plus"; "Ctrl++" is
  // refused. So are a repeated modifier, modifiers without a key and a lower-case letter.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Ctrl+Shift+T", "<Control><Shift>t"},
      {"Ctrl+Alt+Shift+Left", "<Control><Alt><Shift>Left"},
      {"Alt+Shift+Down", "<Alt><Shift>Down"},
      {"Ctrl+Tab", "<Control>Tab"},
      {"Ctrl+Shift+Tab", "<Control><Shift>Tab"},
      {"Ctrl+Alt+Shift+Enter", "<Control><Alt><Shift>Return"},
      {"Ctrl+Space", "<Control>space"},
      {"Ctrl+Escape", "<Control>Escape"},
      {"Ctrl+Backspace", "<Control>BackSpace"},
      {"Ctrl+Plus", "<Control>equal"},
      {"Ctrl+-", "<Control>minus"},
      {"Ctrl+0", "<Control>0"},
      {"Cmd+,", "<Super>comma"},
      {"CmdOrCtrl+Q", "<Control>q"},
      {"Ctrl+Shift+\\", "<Control><Shift>backslash"},
      {"Ctrl+Shift+[", "<Control><Shift>bracketleft"},
      {"Ctrl+Shift+]", "<Control><Shift>bracketright"},
      {"Ctrl+.", "<Control>period"},
      {"Ctrl+/", "<Control>slash"},
      {"Ctrl+;", "<Control>semicolon"},
      {"Ctrl+'", "<Control>apostrophe"},
      {"F", "f"},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl++", std::nullopt},
      {"Ctrl+PageDown", std::nullopt},
      {"Ctrl+t", std::nullopt},
      {"Ctrl+Ctrl+T", std::nullopt},
      {"Hyper+T", std::nullopt},
      {"Ctrl+Shift+TT", std::nullopt},
      {"Ctrl+é", std::nullopt},
      {"Ctrl+Shift", std::nullopt},
  };
  // Compares optionals, so a refused key must be nullopt; an empty string would not pass.
  for (const auto& [page, gtk] : cases) EXPECT_EQ(gtk_accelerator_of(page), gtk) << page;
}

}  // namespace
}  // namespace ormavel::host
