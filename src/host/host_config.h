#pragma once
// What the application gives a host (desktop or browser) to run with.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app_context.h"
#include "host/asset_store.h"
#include "host/bridge.h"
#include "host/runtime.h"
#include "host/window_host.h"

namespace ormavel::host {

/// Where a held exit stands: still waiting for the user, free to go on, or turned down.
enum class HeldExit { waits, goes_on, dropped };

struct HostConfig {
  /// Identity, main window, grants and the user files the page may load.
  AppContext context;
  AssetStore assets{AssetStore::default_root()};
  /// The application's runtime, which network work shares; a host makes its own when none is given.
  Runtime* runtime = nullptr;
  /// The application's own commands (the framework's built-ins are answered by the host).
  CommandHandler commands;
  /// Once the loop runs and the main window exists: the application's set-up step.
  std::function<void(WindowHost&)> on_ready;
  /// Every exit or restart request asks this first; true holds the exit back.
  std::function<bool(WindowHost&)> should_hold_exit;
  /// Browser: asked now and then while an exit is held, since what held it may pass unanswered
  /// (the program ends, the page goes away).
  std::function<HeldExit(WindowHost&)> held_exit;
  /// Desktop: the user is closing a window that is not the last; the programs its closing would
  /// stop, one name per terminal. While there are any, the window asks first.
  std::function<std::vector<std::string>(std::string_view label)> programs_stopped_by_closing;
  /// A window is gone (closed by the user or the program).
  std::function<void(WindowHost&, std::string_view label)> on_window_destroyed;
  /// Browser: a page instance of the window has stayed away for the grace period (closed, not
  /// reloaded or reconnected): what it alone owned ends.
  std::function<void(WindowHost&, std::string_view label, std::string_view page)> on_page_closed;
  /// Browser: how long a page that lost its connection may take to come back.
  std::chrono::milliseconds page_grace{20000};
  /// A window's page has parsed this many more bytes of a session's output. Called on whichever
  /// thread received the acknowledgement (not necessarily the main loop), so it must stay cheap.
  std::function<void(std::string_view label, std::uint32_t id, std::uint64_t bytes)> on_output_ack;
  /// A window gained the focus.
  std::function<void(WindowHost&, std::string_view label)> on_window_focused;
  /// The loop has ended and the windows are about to go: stop everything that emits to them.
  std::function<void()> on_loop_ended;
  /// A later launch handed over its full argument list (desktop single instance, or a later --serve).
  std::function<void(WindowHost&, std::vector<std::string> args)> on_second_instance;
};

/// Desktop: GtkApplication with one WebKit web view per window. Returns the exit status.
int run_desktop(HostConfig& config, int argc, char** argv);

/// Browser: serves the page and the bridge on 127.0.0.1:port (0 picks a free port; so does a taken
/// port when strict_port is false), prints the address with its per-run token, and runs until an
/// exit request. A server already running on the same user folders takes args instead (see
/// serve_handover.h); this run then prints its address and ends.
int run_browser(HostConfig& config, const std::vector<std::string>& args, std::uint16_t port, bool strict_port = true);

}  // namespace ormavel::host
