#pragma once
// The app icon on GTK windows: looked up in the icon theme, which also searches the icons
// installed beside the program, so a copy in any prefix (or the build tree) finds its own.
#include <gtk/gtk.h>

#include <string_view>
#include <vector>

#include "host/window_host.h"

namespace ormavel::host {

/// Adds PREFIX/share/icons to the display's icon theme and makes the default icon the windows'
/// fallback. Call once the display is open, before the first window.
void use_program_icons();

/// Sets the named icon on each window and as the fallback for later ones; nothing changes when the
/// theme has no such icon. On Wayland the dock shows the desktop entry's icon instead, which is
/// said once on standard error.
ShownIcon show_icon_on_windows(std::string_view name, const std::vector<GtkWindow*>& windows);

}  // namespace ormavel::host
