#pragma once
// The toast window's surface on X11: a notification window that never takes the input focus,
// on every workspace and off the taskbar, placed by position. GDK reports geometry in logical
// points and scales for X itself; only the raw X calls need physical pixels.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "host/toast_window.h"

namespace ormavel::host {

/// Why this display cannot place a toast window (not X11), or nothing.
[[nodiscard]] std::optional<std::string> toast_display_unsupported();
/// The work area of the monitor that shows `source`, else of the primary monitor.
[[nodiscard]] std::optional<ScreenRect> toast_work_area(GtkWindow* source);
/// Sizes and places the (hidden or shown) toast window and maps it without focusing it.
void show_toast_window(GtkWindow* toast, const ScreenRect& frame);

}  // namespace ormavel::host
