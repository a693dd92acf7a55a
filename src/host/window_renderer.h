#pragma once
// Which GTK renderer draws the windows. GTK's GL renderer uses the GPU where the machine has one;
// without one, GL runs on Mesa's software rasterizer, whose threads redraw the whole window for
// every blink of the cursor and hold over 100 MiB of buffers and compiled shaders. The windows
// only put the web view's finished frames and the menu bar on screen, which cairo does for a
// fraction of that.
#include <filesystem>
#include <optional>
#include <string>

namespace ormavel::host {

/// The renderer to ask GTK for, or nothing to leave GTK's own choice: the user's GSK_RENDERER
/// (`chosen`, null when unset) always wins; without a GPU render node in `dri` ("/dev/dri"),
/// cairo.
[[nodiscard]] std::optional<std::string> window_renderer(const char* chosen, const std::filesystem::path& dri);

}  // namespace ormavel::host
