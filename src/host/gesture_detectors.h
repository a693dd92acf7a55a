#pragma once
// The three pointer gestures the workspace answers, as detectors over small event records: a
// two-finger horizontal swipe (previous or next tab), a three-finger vertical swipe (zoom or
// unzoom the active pane) and two Control-clicks at one spot (toggle the zoom of the pane there).
// Pure state machines; the desktop host feeds them from its event controllers.
#include <optional>
#include <string>

namespace ormavel::host {

/// One smooth-scroll event of a window.
struct ScrollRecord {
  enum class Phase { begin, update, end } phase = Phase::update;
  bool touchpad = true;   ///< false for a wheel, which never swipes
  bool momentum = false;  ///< coasting after the fingers left, which never swipes
  double dx = 0, dy = 0;  ///< in surface pixels; positive dx scrolls the view to the right
  double time_ms = 0;     ///< monotonic
};

/// Horizontal two-finger scrolling of 100 pixels, at least 1.5 times the vertical, is a swipe;
/// a second one within 320 ms is swallowed. "prev" when the fingers moved right (the view
/// scrolled left, natural scrolling), "next" when they moved left.
class SwipeDetector {
 public:
  [[nodiscard]] std::optional<std::string> feed(const ScrollRecord& event);

 private:
  double horizontal_ = 0, vertical_ = 0;
  std::optional<double> last_swipe_ms_;
};

/// One touchpad swipe event: the fingers on the pad and how far they moved since the last one.
struct TouchpadSwipeRecord {
  enum class Phase { begin, update, end, cancel } phase = Phase::update;
  int fingers = 0;
  double dx = 0, dy = 0;  ///< pointer pixels, y growing downwards
};

/// Touchpad swipes report movement, not positions on the pad, so the distance that counts is
/// measured in pointer pixels: 100, about an eighth of a typical touchpad's height, stands for
/// the 0.12 of the pad a three-finger swipe must travel. Vertical travel of that much, at least
/// 1.5 times the horizontal, fires once per contact: "zoom" up, "unzoom" down. A contact with
/// any other number of fingers re-arms it.
class ThreeFingerDetector {
 public:
  static constexpr double kDistance = 100;

  [[nodiscard]] std::optional<std::string> feed(const TouchpadSwipeRecord& event);
  [[nodiscard]] double summed_dx() const { return dx_; }
  [[nodiscard]] double summed_dy() const { return dy_; }

 private:
  bool armed_ = false;  ///< a three-finger contact is under way and has not fired
  double dx_ = 0, dy_ = 0;
};

/// A left or right button press with the modifiers held at that moment.
struct PressRecord {
  double time_s = 0;     ///< the event's time
  double x = 0, y = 0;   ///< in the web view, CSS pixels from its top left
  bool control = false, shift = false, alt = false, super = false;
};

/// Two Control-presses (no Shift, Alt or Super) within 0.5 s and 6 pixels of each other give the
/// second one's point as "x,y" with one decimal each. A press within 0.04 s of the last one is
/// the same click seen twice and is ignored; a third press starts a new pair.
class ControlDoubleClickDetector {
 public:
  [[nodiscard]] std::optional<std::string> feed(const PressRecord& press);

 private:
  std::optional<double> last_seen_s_;
  std::optional<PressRecord> pending_;
};

}  // namespace ormavel::host
