// Menu choices with the quit confirmation the application installs: a quit is an exit request,
// which the host lets through or holds while shells run programs.
#include <gtest/gtest.h>

#include "app/quit.h"
#include "host/app_menu_routing.h"
#include "host/testing/fake_window_host.h"

namespace ormavel::app {
namespace {

/// Windows whose exit requests pass the quit check, as the desktop host's do.
struct AskingWindows : host::testing::FakeWindowHost {
  // The count handed to the quit check. The lambda below reads it at the time of the call, so a
  // test can set it after creating the host.
  std::size_t busy = 0;
  void request_exit(int code) override {
    // exit_code stays empty when the check holds the exit, which is how the tests tell a held quit
    // from one that went through.
    if (!quit::should_ask_before_quit(*this, [this] { return busy; })) exit_code = code;
  }
};

// The busy host relies on the fake starting with an open window: without labels the quit check
// counts 0 and the exit goes on. Both hosts also rely on quit::CONFIRMED being false, since that
// flag is shared by the whole process.
TEST(MenuRouting, QuitExitsOrAsksWhileProgramsRun) {
  AskingWindows idle;
  host::route_menu_choice(idle, "quit", [](std::string_view) { return true; });
  EXPECT_EQ(idle.exit_code, 0);
  EXPECT_TRUE(idle.events.empty());

  AskingWindows busy;
  busy.busy = 2;
  busy.focused = "main";
  host::route_menu_choice(busy, "quit", [](std::string_view) { return true; });
  EXPECT_EQ(busy.exit_code, std::nullopt);
  ASSERT_EQ(busy.events.size(), 1u);
  EXPECT_EQ(busy.events[0].target, "*");
  EXPECT_EQ(busy.events[0].event, "app://quit-requested");
  EXPECT_EQ(busy.events[0].payload, 2);
}

// Each row ends in one event or in one restart request. With a focused window, restart_app depends
// on the page shown there: the application's own page is sent the event, while for a foreign page
// the host is asked to restart directly. Without focus the event goes to all windows, even though
// the callback would answer false.
TEST(MenuRouting, ItemsGoToTheFocusedWindowElseToAll) {
  struct Case {
    const char* what;
    std::string id;
    std::optional<std::string> focused;
    bool shows_app_page;
    std::string target;  ///< "" when nothing is sent
    bool restarts;
  };
  const Case cases[] = {
      {"focused", "new_tab", "w2", true, "w2", false},
      {"none focused", "new_tab", std::nullopt, true, "*", false},
      {"copy", "copy", "main", true, "main", false},
      {"restart on the page asks it", "restart_app", "main", true, "main", false},
      {"restart on a foreign page", "restart_app", "w2", false, "", true},
      {"restart without focus", "restart_app", std::nullopt, false, "*", false},
  };
  for (const auto& c : cases) {
    host::testing::FakeWindowHost windows;
    windows.open = {"main", "w2"};
    windows.focused = c.focused;
    host::route_menu_choice(windows, c.id, [&](std::string_view label) {
      // Whenever the router asks about a page, it must pass the focused label, or an empty one
      // when no window has focus.
      EXPECT_EQ(label, c.focused.value_or("")) << c.what;
      return c.shows_app_page;
    });
    EXPECT_EQ(windows.restart_requested, c.restarts) << c.what;
    EXPECT_EQ(windows.exit_code, std::nullopt) << c.what;
    // With no target there must be no event, and the checks on events[0] have to be skipped.
    if (c.target.empty()) {
      EXPECT_TRUE(windows.events.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(windows.events.size(), 1u) << c.what;
    EXPECT_EQ(windows.events[0].target, c.target) << c.what;
    EXPECT_EQ(windows.events[0].event, "menu://action") << c.what;
    EXPECT_EQ(windows.events[0].payload, c.id) << c.what;
  }
}

}  // namespace
}  // namespace ormavel::app
