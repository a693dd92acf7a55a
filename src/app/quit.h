#pragma once
// The quit confirmation: an exit (or restart) waits for the user while shells run programs.
#include <atomic>
#include <cstddef>
#include <functional>

#include "host/host_config.h"
#include "host/window_host.h"

namespace ormavel::app::quit {

/// Set once the user confirmed quitting; never reset.
extern std::atomic<bool> CONFIRMED;

/// Set while the windows' question about a held exit is open; the user's Cancel clears it.
extern std::atomic<bool> ASKED;

/// True when the exit must wait: shells run programs and a window can ask the user; then every
/// window has been asked ("app://quit-requested").
[[nodiscard]] bool should_ask_before_quit(host::WindowHost& windows, const std::function<std::size_t()>& busy_count);

/// A held exit goes on once the user confirmed, or once what held it is gone (no program runs
/// any more, or no window is left to answer), unless the user turned it down.
[[nodiscard]] host::HeldExit held_exit(host::WindowHost& windows, const std::function<std::size_t()>& busy_count);

}  // namespace ormavel::app::quit
