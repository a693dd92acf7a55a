#include "app/quit.h"

namespace ormavel::app::quit {

std::atomic<bool> CONFIRMED{false};
std::atomic<bool> ASKED{false};

namespace {

/// Programs run in the shells and a window can ask the user: how many, else 0.
std::size_t busy_to_ask(host::WindowHost& windows, const std::function<std::size_t()>& busy_count) {
  if (CONFIRMED.load()) return 0;
  const std::size_t busy = busy_count ? busy_count() : 0;
  // With no window left to ask, nobody could answer: the exit goes on.
  return windows.labels().empty() ? 0 : busy;
}

}  // namespace

bool should_ask_before_quit(host::WindowHost& windows, const std::function<std::size_t()>& busy_count) {
  const std::size_t busy = busy_to_ask(windows, busy_count);
  if (busy == 0) return false;
  ASKED = true;
  windows.emit_all("app://quit-requested", busy);
  return true;
}

host::HeldExit held_exit(host::WindowHost& windows, const std::function<std::size_t()>& busy_count) {
  if (!ASKED.load()) return host::HeldExit::dropped;
  if (busy_to_ask(windows, busy_count) > 0) return host::HeldExit::waits;
  ASKED = false;
  return host::HeldExit::goes_on;
}

}  // namespace ormavel::app::quit
