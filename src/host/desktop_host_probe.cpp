// The desktop host with a small test application around it, for tests/desktop/smoke.sh: the page
// drives windows and exit requests through "probe.*" commands and reads back what the host reported.
#include <string>

#include "app/app_context.h"
#include "host/host_config.h"

using ormavel::host::Invoke;
using ormavel::host::Json;
using ormavel::host::WindowHost;

int main(int argc, char** argv) {
  ormavel::host::HostConfig config;
  config.context = ormavel::app::build_app_context();
  Json log = Json::array();  // touched only on the main loop, where every callback runs
  bool hold = false;

  config.on_ready = [&](WindowHost& w) {
    log.push_back("ready:" + Json(w.labels()).dump());
  };
  config.on_window_destroyed = [&](WindowHost&, std::string_view label) {
    log.push_back("destroyed:" + std::string(label));
  };
  config.should_hold_exit = [&](WindowHost&) {
    log.push_back(hold ? "exit held" : "exit let through");
    return hold;
  };
  config.commands = [&](Invoke& inv, WindowHost& windows) {
    const std::string label = inv.args.value("label", "");
    if (inv.command == "probe.open") {
      inv.responder.resolve(windows.open_window(label));
    } else if (inv.command == "probe.close") {
      inv.responder.resolve(windows.close_window(label));
    } else if (inv.command == "probe.labels") {
      inv.responder.resolve(windows.labels());
    } else if (inv.command == "probe.log") {
      inv.responder.resolve(log);
    } else if (inv.command == "probe.hold") {
      hold = inv.args.value("on", false);
      inv.responder.resolve(nullptr);
    } else if (inv.command == "probe.exit") {
      inv.responder.resolve(nullptr);
      windows.request_exit(inv.args.value("code", 0));
    } else if (inv.command == "probe.resume") {
      inv.responder.resolve(nullptr);
      windows.resume_exit();
    } else {
      return false;
    }
    return true;
  };
  return ormavel::host::run_desktop(config, argc, argv);
}
