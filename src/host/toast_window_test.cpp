/*
 * Checks the toast's placement and the corner names, which are plain calculations and need no
 * display. One test compares whole frames from a table of cases; the other turns each name into a
 * corner and back, then tries near misses.
 */
#include "host/toast_window.h"

#include <gtest/gtest.h>

namespace ormavel::host {
namespace {

TEST(ToastWindow, FrameSitsInTheChosenCornerOfTheWorkArea) {
  // The origin is away from 0,0, so a frame that left it out would not match.
  const ScreenRect area{.x = 1440, .y = 25, .width = 2560, .height = 1415};
  // The height limit here is 900 - 2 * 12 = 876, so 876.5 is cut and 875.5 is kept.
  const ScreenRect small{.x = 0, .y = 0, .width = 1280, .height = 900};
  struct Case {
    ToastCorner corner;
    ScreenRect area;
    double height;
    ScreenRect frame;
  };
  const Case cases[] = {
      {ToastCorner::top_right, area, 200, {3628, 37, 360, 200}},
      {ToastCorner::top_left, area, 200, {1452, 37, 360, 200}},
      {ToastCorner::bottom_right, area, 200, {3628, 1228, 360, 200}},
      {ToastCorner::bottom_left, area, 200, {1452, 1228, 360, 200}},
      // Never higher than the work area less both margins.
      {ToastCorner::bottom_right, small, 5000, {908, 12, 360, 876}},
      {ToastCorner::top_left, small, 876.5, {12, 12, 360, 876}},
      {ToastCorner::top_left, small, 875.5, {12, 12, 360, 875.5}},
  };
  for (const Case& c : cases) {
    const ScreenRect got = toast_frame(c.corner, c.area, c.height);
    // Exact comparison of doubles works because each value is a whole number or a half.
    EXPECT_EQ(got, c.frame) << toast_corner_text(c.corner) << " " << c.height << ": " << got.x << "," << got.y << " "
                            << got.width << "x" << got.height;
  }
}

TEST(ToastWindow, CornerTextsRoundTripAndNothingElseIsAccepted) {
  for (const char* text : {"top-right", "top-left", "bottom-right", "bottom-left"}) {
    const auto corner = parse_toast_corner(text);
    ASSERT_TRUE(corner) << text;
    EXPECT_EQ(toast_corner_text(*corner), text);
  }
  // The match is exact: letter case, a trailing space and the hyphen all count.
  for (const char* text : {"system", "", "Top-Right", "top-right ", "topright"})
    EXPECT_FALSE(parse_toast_corner(text)) << text;
}

}  // namespace
}  // namespace ormavel::host
