#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/launch_mode.h"
#include "host/host_config.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv, argv + argc);
  const bool has_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");

  ormavel::app::LaunchMode mode;
  if (auto error = ormavel::app::parse_launch_mode(args, has_display, mode)) {
    std::cerr << "[ormavel] " << *error << '\n';
    return 2;
  }

  ormavel::host::HostConfig config;
  if (mode.browser) return ormavel::host::run_browser(config, mode.port);
#ifdef ORMAVEL_HAVE_DESKTOP
  return ormavel::host::run_desktop(config, argc, argv);
#else
  std::cerr << "[ormavel] built without the desktop window; use --serve\n";
  return 2;
#endif
}
