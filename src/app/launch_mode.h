#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::app {

/// Desktop window, or the page served to a browser on 127.0.0.1.
/// The browser page keeps its storage (settings, the saved session) per address, so the page is
/// served on the same port every run unless another one is asked for.
inline constexpr std::uint16_t kDefaultServePort = 47631;

struct LaunchMode {
  bool browser = false;
  std::uint16_t port = kDefaultServePort;  ///< 0: any free port
  bool port_given = false;                 ///< false: another port may serve when the default is taken
  /// --help or --version: print and end, without starting anything.
  enum class Answer { none, usage, version } answer = Answer::none;
};

/// "--serve" or "--serve=PORT" picks the browser; so does a machine without a display.
/// Returns an error text for a port that is not a number from 0 to 65535, and for an argument the
/// program does not know (so a mistyped option never starts a whole run unnoticed).
[[nodiscard]] std::optional<std::string> parse_launch_mode(const std::vector<std::string>& args, bool has_display,
                                                           LaunchMode& mode);

/// What --help prints.
[[nodiscard]] std::string usage_text(std::string_view program);

}  // namespace ormavel::app
