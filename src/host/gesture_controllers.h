#pragma once
// The gestures of one workspace window, read from its web view's events: controllers in the
// capture phase that only watch, so the page still gets every scroll, swipe and click.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

namespace ormavel::host {

struct GestureTargets {
  /// "gesture://swipe" and "gesture://pane", for the window the user works in.
  std::function<void(std::string_view event, const std::string& payload)> to_focused;
  /// "gesture://ctrl-double" with its point, for this window: the point is in its view.
  std::function<void(const std::string& point)> to_this_window;
};

/// Watches the view for the rest of its life. Setting ORMAVEL_GESTURE_DEBUG prints each
/// touchpad swipe's fingers and summed movement on standard error.
void watch_gestures(GtkWidget* view, GestureTargets targets);

}  // namespace ormavel::host
