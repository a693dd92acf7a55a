#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ormavel::app {

/// Desktop window, or the page served to a browser on 127.0.0.1.
struct LaunchMode {
  bool browser = false;
  std::uint16_t port = 0;  ///< 0: any free port
};

/// "--serve" or "--serve=PORT" picks the browser; so does a machine without a display.
/// Returns an error text for a port that is not a number from 0 to 65535.
[[nodiscard]] std::optional<std::string> parse_launch_mode(const std::vector<std::string>& args, bool has_display,
                                                           LaunchMode& mode);

}  // namespace ormavel::app
