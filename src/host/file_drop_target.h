#pragma once
// Files dragged onto a workspace window from a file manager, and pictures dragged from another
// program. The web view hands the page neither the files' paths nor such a picture, so the window
// takes these drags itself and tells the page where they hover and land, with the files' addresses
// or the picture; the page types them (a picture once saved) as for its own drops.
#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "host/bridge.h"

namespace ormavel::host {

/// "drop://hover" {x, y}, "drop://leave" {}, "drop://files" {x, y, uris} and "drop://picture"
/// {x, y, png}: points in the view's CSS pixels, each file as a "file://" address of its local
/// path, a picture as the base64 of a PNG.
using FileDropEvents = std::function<void(std::string_view event, const Json& payload)>;

/// Takes file and picture drags on the view for the rest of its life; other drags (text, a page's
/// own) stay the page's. A drag that offers both is taken as files: their paths come first.
void take_file_drops(GtkWidget* view, FileDropEvents emit);

}  // namespace ormavel::host
