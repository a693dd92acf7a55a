#include "host/window_buttons.h"

#include <gtest/gtest.h>

namespace ormavel::host {
namespace {

TEST(WindowButtons, FollowTheDesktopsDecorationLayout) {
  struct Case {
    const char* layout;
    const char* kept;
    int start, end;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"menu:minimize,maximize,close", ":minimize,maximize,close", 0, 3},  // GTK's own default
           {"appmenu:close", ":close", 0, 1},                                  // GNOME's
           {"close,minimize,maximize:", "close,minimize,maximize:", 3, 0},     // buttons at the left
           {"close:maximize", "close:maximize", 1, 1},
           {"icon,close", "close:", 1, 0},  // no colon: all at the start
           {"", ":", 0, 0},
           {":", ":", 0, 0},
           {"close,close:close,spacer,foo", "close:", 1, 0},  // each button once, unknown items dropped
           {"menu:minimize,,maximize,close,", ":minimize,maximize,close", 0, 3},
       }) {
    const WindowButtons got = window_buttons(c.layout);
    EXPECT_EQ(got.layout, c.kept) << c.layout;
    EXPECT_EQ(got.start, c.start) << c.layout;
    EXPECT_EQ(got.end, c.end) << c.layout;
  }
}

}  // namespace
}  // namespace ormavel::host
