/*
 * Converts toast corners to and from their text and works out the toast's frame inside a work
 * area; both conversions scan one table, so they stay inverse to each other. It also holds the
 * default delivery of a notice, an event sent back to the window that pushed it.
 */
#include "host/toast_window.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/window_host.h"

namespace ormavel::host {
namespace {

constexpr std::array<std::pair<std::string_view, ToastCorner>, 4> kCorners{{
    {"top-right", ToastCorner::top_right},
    {"top-left", ToastCorner::top_left},
    {"bottom-right", ToastCorner::bottom_right},
    {"bottom-left", ToastCorner::bottom_left},
}};

}  // namespace

std::optional<ToastCorner> parse_toast_corner(std::string_view text) {
  for (const auto& [name, corner] : kCorners)
    if (name == text) return corner;
  return std::nullopt;
}

std::string_view toast_corner_text(ToastCorner corner) {
  for (const auto& [name, c] : kCorners)
    if (c == corner) return name;
  // Reached only for a value outside the four corners, which then reads as "top-right".
  return kCorners[0].first;
}

// The area's origin is added because a monitor need not start at 0,0. For the area 1440,25
// 2560x1415, the bottom right corner and height 200, x is 1440 + 2560 - 360 - 12 = 3628 and y is
// 25 + 1415 - 200 - 12 = 1228.
ScreenRect toast_frame(ToastCorner corner, const ScreenRect& area, double height) {
  const double h = std::min(height, area.height - 2 * kToastMargin);
  const bool right = corner == ToastCorner::top_right || corner == ToastCorner::bottom_right;
  const bool top = corner == ToastCorner::top_right || corner == ToastCorner::top_left;
  return {
      .x = right ? area.x + area.width - kToastWidth - kToastMargin : area.x + kToastMargin,
      .y = top ? area.y + kToastMargin : area.y + area.height - h - kToastMargin,
      .width = kToastWidth,
      .height = h,
  };
}

// Without a toast window the notice goes back to the page that pushed it.
std::optional<std::string> WindowHost::emit_toast(std::string_view source, const Json& notice) {
  const auto open = labels();
  if (std::find(open.begin(), open.end(), source) == open.end())
    return "no window labelled " + std::string(source);
  emit_to(source, "toast://push", notice);
  return std::nullopt;
}

}  // namespace ormavel::host
