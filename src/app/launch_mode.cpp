#include "app/launch_mode.h"

#include <charconv>

namespace ormavel::app {

std::optional<std::string> parse_launch_mode(const std::vector<std::string>& args, bool has_display,
                                             LaunchMode& mode) {
  mode = LaunchMode{.browser = !has_display};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--serve") {
      mode.browser = true;
    } else if (a.starts_with("--serve=")) {
      const std::string value = a.substr(8);
      unsigned port = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() || port > 65535)
        return "invalid port for --serve: " + value;
      mode.browser = true;
      mode.port = static_cast<std::uint16_t>(port);
      mode.port_given = true;
    }
  }
  return std::nullopt;
}

}  // namespace ormavel::app
