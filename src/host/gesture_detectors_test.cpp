/*
 * Feeds scripted event sequences to the detectors and compares what they say after every single
 * event, so an answer that comes too early or too late fails as well as a wrong one. Each test
 * holds a table of cases with one expected string per event. The helpers build the records, and
 * run plays a case through a detector.
 */
#include "host/gesture_detectors.h"

#include <gtest/gtest.h>

#include <vector>

namespace ormavel::host {
namespace {

using Phase = ScrollRecord::Phase;

/// What the detector said for each event, "" for nothing.
template <typename Detector, typename Record>
std::vector<std::string> run(const std::vector<Record>& events) {
  // A new detector for each case, so no sums or times leak from one case into the next.
  Detector detector;
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(detector.feed(e).value_or(""));
  return out;
}

// Takes the movement as the fingers make it and negates it for dx, as natural scrolling does: 120
// to the right becomes dx = -120, which the detector reads as "prev".
ScrollRecord scroll(double fingers_right, double dy, double time_ms = 0, Phase phase = Phase::update) {
  return {.phase = phase, .dx = -fingers_right, .dy = dy, .time_ms = time_ms};
}

TEST(Gestures, TwoFingerSwipe) {
  struct Case {
    const char* what;
    std::vector<ScrollRecord> events;
    std::vector<std::string> said;
  };
  // 120 pixels would be a swipe by distance, so only the touchpad and momentum flags keep these
  // two records silent.
  ScrollRecord wheel = scroll(120, 0);
  wheel.touchpad = false;
  ScrollRecord coasting = scroll(120, 0);
  coasting.momentum = true;
  // Against 90 vertical a swipe needs 1.5 * 90 = 135, so 120 is silent; against 70 it needs 105
  // and fires. In the swallowed case the 120 at 200 ms is dropped with its sum, so the 60 at 400
  // ms says nothing and the one at 410 ms completes 120, more than 320 ms after the first swipe.
  const Case cases[] = {
      {"60, lift, 60", {scroll(60, 0), scroll(0, 0, 10, Phase::end), scroll(60, 0, 20)}, {"", "", ""}},
      {"+120 against 90", {scroll(0, 90), scroll(120, 0)}, {"", ""}},
      {"+120 against 70", {scroll(0, 70), scroll(120, 0)}, {"", "prev"}},
      {"-120 against 70", {scroll(0, 70), scroll(-120, 0)}, {"", "next"}},
      {"a new scroll resets", {scroll(80, 0), scroll(0, 0, 5, Phase::begin), scroll(80, 0, 10)}, {"", "", ""}},
      {"200 ms apart: one", {scroll(120, 0, 0), scroll(60, 0, 200), scroll(60, 0, 200)}, {"prev", "", ""}},
      {"the swallowed swipe's sums stay reset",
       {scroll(120, 0, 0), scroll(120, 0, 200), scroll(60, 0, 400), scroll(60, 0, 410)},
       {"prev", "", "", "prev"}},
      {"momentum and wheels", {coasting, wheel, coasting}, {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ((run<SwipeDetector>(c.events)), c.said) << c.what;
}

TEST(Gestures, ThreeFingerSwipe) {
  using P = TouchpadSwipeRecord::Phase;
  const auto begin = [](int fingers) { return TouchpadSwipeRecord{P::begin, fingers, 0, 0}; };
  const auto move = [](int fingers, double dx, double dy) { return TouchpadSwipeRecord{P::update, fingers, dx, dy}; };
  const TouchpadSwipeRecord end{P::end, 3, 0, 0};
  struct Case {
    const char* what;
    std::vector<TouchpadSwipeRecord> events;
    std::vector<std::string> said;
  };
  // Two moves of (20, -60) sum to (40, -120), which passes both 100 and 1.5 * 40 = 60, so the
  // second one fires. Sideways, 110 falls short of 1.5 * 80 = 120. In the short case 90 and 90
  // would reach 180 if the sums outlived the contact.
  const Case cases[] = {
      {"up once per contact", {begin(3), move(3, 20, -60), move(3, 20, -60), move(3, 0, -200)}, {"", "", "zoom", ""}},
      {"down", {begin(3), move(3, 0, 120)}, {"", "unzoom"}},
      {"too far sideways", {begin(3), move(3, 80, 110)}, {"", ""}},
      {"short", {begin(3), move(3, 0, -90), end, begin(3), move(3, 0, -90)}, {"", "", "", "", ""}},
      {"two or four fingers", {begin(2), move(2, 0, -200), begin(4), move(4, 0, -200)}, {"", "", "", ""}},
      {"a fourth finger re-arms; the next contact starts afresh",
       {begin(3), move(3, 0, -120), begin(4), move(4, 0, -50), begin(3), move(3, 0, -60), move(3, 0, -60)},
       {"", "zoom", "", "", "", "", "zoom"}},
  };
  for (const auto& c : cases) EXPECT_EQ((run<ThreeFingerDetector>(c.events)), c.said) << c.what;
}

TEST(Gestures, ControlDoubleClick) {
  const auto ctrl = [](double t, double x, double y) { return PressRecord{t, x, y, true}; };
  // At 0.2 s and the same point as the Control press at 0, each of these three would complete a
  // pair if its modifiers were ignored.
  PressRecord ctrl_shift = ctrl(0.2, 10, 10);
  ctrl_shift.shift = true;
  PressRecord ctrl_alt = ctrl(0.2, 10, 10);
  ctrl_alt.alt = true;
  PressRecord plain{0.2, 10, 10};
  struct Case {
    const char* what;
    std::vector<PressRecord> presses;
    std::vector<std::string> said;
  };
  // The press at 1.5 s is only 0.2 s after the one at 1.3 s, yet stays silent because that one was
  // used up by the first pair; 1.7 s then completes the second. In the case of the same click,
  // 1.02 s is dropped and 1.3 s pairs with 1.0 s.
  const Case cases[] = {
      {"0.3 s and 4 px: the second point", {ctrl(1.0, 100, 50), ctrl(1.3, 104, 46)}, {"", "104.0,46.0"}},
      {"a third press starts a new pair",
       {ctrl(1.0, 100, 50), ctrl(1.3, 104, 50), ctrl(1.5, 104, 50), ctrl(1.7, 104, 50)},
       {"", "104.0,50.0", "", "104.0,50.0"}},
      {"0.6 s apart", {ctrl(1.0, 100, 50), ctrl(1.6, 100, 50)}, {"", ""}},
      {"7 px apart", {ctrl(1.0, 100, 50), ctrl(1.3, 107, 50)}, {"", ""}},
      {"the same click twice", {ctrl(1.0, 100, 50), ctrl(1.02, 100, 50), ctrl(1.3, 100, 50)}, {"", "", "100.0,50.0"}},
      {"other modifiers or none", {ctrl(0, 10, 10), ctrl_shift, ctrl_alt, plain}, {"", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ((run<ControlDoubleClickDetector>(c.presses)), c.said) << c.what;
}

}  // namespace
}  // namespace ormavel::host
