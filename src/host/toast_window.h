#pragma once
// Where the toast window sits: a corner of the pushing window's monitor's work area, 360 points
// wide, as high as its page asks. Everything here is in logical points, as GDK reports them.
#include <optional>
#include <string_view>

namespace ormavel::host {

enum class ToastCorner { top_right, top_left, bottom_right, bottom_left };

/// "top-right", "top-left", "bottom-right", "bottom-left"; nothing for any other text.
[[nodiscard]] std::optional<ToastCorner> parse_toast_corner(std::string_view text);
[[nodiscard]] std::string_view toast_corner_text(ToastCorner corner);

struct ScreenRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

inline constexpr double kToastWidth = 360;
inline constexpr double kToastMargin = 12;

/// The toast window's frame for a content height (> 0) in that work area; never higher than the
/// work area less both margins.
[[nodiscard]] ScreenRect toast_frame(ToastCorner corner, const ScreenRect& work_area, double height);

}  // namespace ormavel::host
