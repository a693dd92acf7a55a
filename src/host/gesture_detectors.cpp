/*
 * Recognises gestures by adding up movement until it passes a distance and clearly favours one
 * direction, or by pairing two presses close in time and place. Each feed answers only on the
 * event that completes a gesture and otherwise returns nullopt. The state carries over between
 * calls, so a detector needs the events of one source in order.
 */
#include "host/gesture_detectors.h"

#include <cmath>
#include <cstdio>

namespace ormavel::host {
namespace {

constexpr double kSwipeDistance = 100;
constexpr double kDominance = 1.5;  // the main direction against the other one
constexpr double kSwipeGapMs = 320;
constexpr double kDuplicateS = 0.04;
constexpr double kDoubleClickS = 0.5;
constexpr double kDoubleClickDistance = 6;

}  // namespace

std::optional<std::string> SwipeDetector::feed(const ScrollRecord& event) {
  if (!event.touchpad || event.momentum) return std::nullopt;
  if (event.phase != ScrollRecord::Phase::update) {
    horizontal_ = vertical_ = 0;
    return std::nullopt;
  }
  // Natural scrolling: the fingers move against the view, so a swipe to the right scrolls left.
  horizontal_ -= event.dx;
  // Vertical travel adds up without its sign, so 40 down and 40 up count as 80 against the swipe.
  vertical_ += std::abs(event.dy);
  if (std::abs(horizontal_) < kSwipeDistance || std::abs(horizontal_) < kDominance * vertical_) return std::nullopt;
  const double sum = horizontal_;
  // Cleared before the gap check, so a swallowed swipe leaves nothing behind for the next one. The
  // gap runs from the last reported swipe, since a swallowed one does not move last_swipe_ms_.
  horizontal_ = vertical_ = 0;
  if (last_swipe_ms_ && event.time_ms - *last_swipe_ms_ < kSwipeGapMs) return std::nullopt;
  last_swipe_ms_ = event.time_ms;
  return sum >= 0 ? "prev" : "next";
}

std::optional<std::string> ThreeFingerDetector::feed(const TouchpadSwipeRecord& event) {
  using Phase = TouchpadSwipeRecord::Phase;
  if (event.phase == Phase::begin || event.fingers != 3) {
    armed_ = event.phase == Phase::begin && event.fingers == 3;
    dx_ = dy_ = 0;
    return std::nullopt;
  }
  // End and cancel disarm but keep the sums, which stay readable until the next begin.
  if (event.phase != Phase::update) {
    armed_ = false;
    return std::nullopt;
  }
  if (!armed_) return std::nullopt;
  dx_ += event.dx;
  dy_ += event.dy;
  if (std::abs(dy_) < kDistance || std::abs(dy_) < kDominance * std::abs(dx_)) return std::nullopt;
  armed_ = false;
  return dy_ < 0 ? "zoom" : "unzoom";
}

std::optional<std::string> ControlDoubleClickDetector::feed(const PressRecord& press) {
  if (!press.control || press.shift || press.alt || press.super) return std::nullopt;
  // Checked before pairing, or one click seen twice would count as a double click.
  if (last_seen_s_ && std::abs(press.time_s - *last_seen_s_) < kDuplicateS) return std::nullopt;
  last_seen_s_ = press.time_s;
  // The distance is taken per axis, so 6 pixels off in both x and y still pairs.
  if (pending_ && press.time_s - pending_->time_s <= kDoubleClickS &&
      std::abs(press.x - pending_->x) <= kDoubleClickDistance && std::abs(press.y - pending_->y) <= kDoubleClickDistance) {
    pending_.reset();
    char point[64];
    std::snprintf(point, sizeof point, "%.1f,%.1f", press.x, press.y);
    return std::string(point);
  }
  // A press that came too late or too far away becomes the first of a new pair.
  pending_ = press;
  return std::nullopt;
}

}  // namespace ormavel::host
