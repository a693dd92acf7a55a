#pragma once
// What choosing a menu item does. The page performs almost every item; the host handles quitting
// and a restart that no page could ask for.
#include <functional>
#include <string_view>

#include "host/window_host.h"

namespace ormavel::host {

/// Sends the event to the focused window, else to every window.
void emit_to_focused_or_all(WindowHost& windows, std::string_view event, const Json& payload);

/// "quit" is an exit request (held and asked by the pages while programs run); "restart_app"
/// while the focused window does not show the application's page restarts at once; any other
/// item goes to the pages as "menu://action".
void route_menu_choice(WindowHost& windows, std::string_view id,
                       const std::function<bool(std::string_view label)>& shows_app_page);

}  // namespace ormavel::host
