#pragma once
// Files dragged onto a workspace window from a file manager. The web view hands such a drag to the
// page without the files' paths, so the window takes it itself and tells the page where it hovers
// and lands, with the files' addresses; the page quotes and types them as for its own drops.
#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "host/bridge.h"

namespace ormavel::host {

/// "drop://hover" {x, y}, "drop://leave" {} and "drop://files" {x, y, uris}: points in the view's
/// CSS pixels, each file as a "file://" address of its local path.
using FileDropEvents = std::function<void(std::string_view event, const Json& payload)>;

/// Takes file drags on the view for the rest of its life; other drags (text, a page's own) stay the page's.
void take_file_drops(GtkWidget* view, FileDropEvents emit);

}  // namespace ormavel::host
