/*
 * Sends a menu choice to the host or to the page: quit ends the program, and other ids normally
 * become page events.
 */
#include "host/app_menu_routing.h"

namespace ormavel::host {

void emit_to_focused_or_all(WindowHost& windows, std::string_view event, const Json& payload) {
  if (const auto focused = windows.focused_label())
    windows.emit_to(*focused, event, payload);
  else
    windows.emit_all(event, payload);
}

void route_menu_choice(WindowHost& windows, std::string_view id,
                       const std::function<bool(std::string_view label)>& shows_app_page) {
  if (id == "quit") return windows.request_exit(0);
  if (id == "restart_app") {
    const auto focused = windows.focused_label();
    // A focused window without the app page cannot handle the event, so the host restarts
    // directly.
    if (focused && !shows_app_page(*focused)) return windows.request_restart();
  }
  emit_to_focused_or_all(windows, "menu://action", Json(std::string(id)));
}

}  // namespace ormavel::host
