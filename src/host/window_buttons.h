#pragma once
// Where the desktop window's own buttons go: the desktop's decoration layout (GTK's
// gtk-decoration-layout, "left items:right items"), with only the buttons the page leaves room for.
#include <string>
#include <string_view>

namespace ormavel::host {

struct WindowButtons {
  /// The layout for GtkWindowControls: close, minimize and maximize only, each at most once.
  std::string layout;
  /// How many buttons sit at the start (left) and at the end (right) of the page's title bar.
  int start = 0;
  int end = 0;
};

[[nodiscard]] WindowButtons window_buttons(std::string_view decoration_layout);

}  // namespace ormavel::host
