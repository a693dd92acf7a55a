/*
 * Turns the GTK signals of one web view into small event records, feeds them to the gesture
 * detectors and passes each answer to a callback in GestureTargets. watch_gestures makes one
 * Watch, ties its life to the view and gives the same pointer to every signal handler, so the
 * detectors keep their sums between events. The handlers return FALSE or nothing and claim no
 * event sequence, which leaves the events to the page.
 */
#include "host/gesture_controllers.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/gesture_detectors.h"

namespace ormavel::host {
namespace {

struct Watch {
  GestureTargets targets;
  SwipeDetector swipe;
  ThreeFingerDetector three_fingers;
  ControlDoubleClickDetector control_clicks;
  // Read once, when the Watch is made, so a later change of the environment has no effect.
  bool debug = std::getenv("ORMAVEL_GESTURE_DEBUG") != nullptr;
};

void on_scroll_phase(GtkEventControllerScroll* controller, ScrollRecord::Phase phase, double dx, double dy, Watch& w) {
  const ScrollRecord record{
      .phase = phase,
      // Touchpads scroll by surface pixels, wheels by detents; kinetic scrolling is not asked for,
      // so no coasting events arrive.
      .touchpad = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_SURFACE,
      .dx = dx,
      .dy = dy,
      .time_ms = static_cast<double>(gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(controller))),
  };
  if (auto direction = w.swipe.feed(record)) w.targets.to_focused("gesture://swipe", *direction);
}

gboolean on_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  auto& w = *static_cast<Watch*>(data);
  // The legacy controller delivers events of every kind; all but touchpad swipes leave here.
  if (gdk_event_get_event_type(event) != GDK_TOUCHPAD_SWIPE) return FALSE;
  TouchpadSwipeRecord record;
  switch (gdk_touchpad_event_get_gesture_phase(event)) {
    case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN: record.phase = TouchpadSwipeRecord::Phase::begin; break;
    case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE: record.phase = TouchpadSwipeRecord::Phase::update; break;
    case GDK_TOUCHPAD_GESTURE_PHASE_END: record.phase = TouchpadSwipeRecord::Phase::end; break;
    default: record.phase = TouchpadSwipeRecord::Phase::cancel; break;
  }
  record.fingers = static_cast<int>(gdk_touchpad_event_get_n_fingers(event));
  gdk_touchpad_event_get_deltas(event, &record.dx, &record.dy);
  const auto gesture = w.three_fingers.feed(record);
  // Printed after feed, so the sums include this event. They stand still once the gesture has
  // fired or the fingers have lifted.
  if (w.debug)
    std::fprintf(stderr, "[gesture] 指 %d 本 移動 (%.3f, %.3f)\n", record.fingers, w.three_fingers.summed_dx(),
                 w.three_fingers.summed_dy());
  if (gesture) w.targets.to_focused("gesture://pane", *gesture);
  return FALSE;
}

void on_pressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto& w = *static_cast<Watch*>(data);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  // The gesture is set to button 0, so every button arrives here and the others are dropped. GTK's
  // own press count goes unused, because the detector pairs presses by its own time and distance.
  if (button != GDK_BUTTON_PRIMARY && button != GDK_BUTTON_SECONDARY) return;
  auto* controller = GTK_EVENT_CONTROLLER(gesture);
  const GdkModifierType held = gtk_event_controller_get_current_event_state(controller);
  // GTK gives the time in milliseconds and the detector counts in seconds: 1300 becomes 1.3.
  const PressRecord press{
      .time_s = gtk_event_controller_get_current_event_time(controller) / 1000.0,
      .x = x,
      .y = y,
      .control = (held & GDK_CONTROL_MASK) != 0,
      .shift = (held & GDK_SHIFT_MASK) != 0,
      .alt = (held & GDK_ALT_MASK) != 0,
      .super = (held & (GDK_SUPER_MASK | GDK_META_MASK)) != 0,
  };
  if (auto point = w.control_clicks.feed(press)) w.targets.to_this_window(*point);
}

// The view takes ownership of the controller, so the returned pointer is only borrowed, for
// connecting signals.
template <typename Controller>
Controller* watching(GtkWidget* view, Controller* controller) {
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(controller), GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(controller));
  return controller;
}

}  // namespace

void watch_gestures(GtkWidget* view, GestureTargets targets) {
  auto* w = new Watch;
  w->targets = std::move(targets);
  // The view owns the Watch and deletes it with its own data. Call this once per view: a second
  // Watch under the same key would delete the first, to which the earlier handlers still point.
  g_object_set_data_full(G_OBJECT(view), "ormavel-gestures", w, [](gpointer data) { delete static_cast<Watch*>(data); });

  // Both axes are needed because the detector weighs vertical travel against horizontal. Begin and
  // end carry no movement and only reset its sums.
  auto* scroll = watching(view, gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES));
  g_signal_connect(scroll, "scroll-begin", G_CALLBACK(+[](GtkEventControllerScroll* c, gpointer data) {
                     on_scroll_phase(c, ScrollRecord::Phase::begin, 0, 0, *static_cast<Watch*>(data));
                   }),
                   w);
  g_signal_connect(scroll, "scroll", G_CALLBACK(+[](GtkEventControllerScroll* c, double dx, double dy, gpointer data) {
                     on_scroll_phase(c, ScrollRecord::Phase::update, dx, dy, *static_cast<Watch*>(data));
                     return FALSE;
                   }),
                   w);
  g_signal_connect(scroll, "scroll-end", G_CALLBACK(+[](GtkEventControllerScroll* c, gpointer data) {
                     on_scroll_phase(c, ScrollRecord::Phase::end, 0, 0, *static_cast<Watch*>(data));
                   }),
                   w);

  g_signal_connect(watching(view, gtk_event_controller_legacy_new()), "event", G_CALLBACK(on_event), w);

  auto* clicks = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(clicks), 0);
  g_signal_connect(watching(view, clicks), "pressed", G_CALLBACK(on_pressed), w);
}

}  // namespace ormavel::host
