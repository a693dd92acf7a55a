/*
 * Turns the command line into a LaunchMode and supplies the help text. The parser walks the
 * arguments once from left to right, writes into the caller's mode as it goes, and stops with an
 * error text at the first argument it cannot accept. After an error the mode may be partly filled,
 * so callers should look at it only when nothing is returned.
 */
#include "app/launch_mode.h"

#include <charconv>

namespace ormavel::app {

std::optional<std::string> parse_launch_mode(const std::vector<std::string>& args, bool has_display,
                                             LaunchMode& mode) {
  // Clears whatever the caller passed in. Without a display the browser is chosen before any
  // argument is read, and no argument switches it off again.
  mode = LaunchMode{.browser = !has_display};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      mode.answer = LaunchMode::Answer::usage;
    } else if (a == "--version" || a == "-V") {
      // Help wins over version in either order: usage overwrites version above, while version is
      // set only when nothing was chosen yet.
      if (mode.answer == LaunchMode::Answer::none) mode.answer = LaunchMode::Answer::version;
    } else if (a == "--serve") {
      mode.browser = true;
    } else if (a.starts_with("--serve=")) {
      const std::string value = a.substr(8);
      unsigned port = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      // from_chars stops at the first character it cannot use, so the end check is what refuses
      // "80a": it reads 80 and leaves "a". The range check must come before the cast, which would
      // turn 70000 into 4464.
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() || port > 65535)
        return "invalid port for --serve: " + value;
      mode.browser = true;
      mode.port = static_cast<std::uint16_t>(port);
      mode.port_given = true;
    } else if (a == "--open-dir") {
      ++i;  // its folder follows; open_dir.cpp reads it
    } else if (!a.starts_with("--open-dir=")) {
      return "unknown argument: " + a + " (see --help)";
    }
  }
  return std::nullopt;
}

std::string usage_text(std::string_view program) {
  return "Usage: " + std::string(program) +
         " [--serve[=PORT]] [--open-dir FOLDER]\n"
         "\n"
         "  --serve         serve the window as a page on 127.0.0.1 and print its address\n"
         "                  (also without a display); the port is 47631 unless given\n"
         "  --serve=PORT    serve on PORT (0: any free port)\n"
         "  --open-dir DIR  open a new tab in DIR (handed to the running program if there is one)\n"
         "  --version       print the version and exit\n"
         "  --help          print this help and exit\n";
}

}  // namespace ormavel::app
