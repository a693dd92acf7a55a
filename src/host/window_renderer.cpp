#include "host/window_renderer.h"

#include <unistd.h>

#include <system_error>

namespace ormavel::host {
namespace {

/// A render node this user may open: a GPU that GL can draw with.
bool has_render_node(const std::filesystem::path& dri) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD") && ::access(it->path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> window_renderer(const char* chosen, const std::filesystem::path& dri) {
  if (chosen != nullptr && *chosen != '\0') return std::nullopt;
  if (has_render_node(dri)) return std::nullopt;
  return "cairo";
}

}  // namespace ormavel::host
