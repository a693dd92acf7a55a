#include "app/quit.h"

namespace ormavel::app::quit {

std::atomic<bool> CONFIRMED{false};

bool should_ask_before_quit(host::WindowHost& windows, const std::function<std::size_t()>& busy_count) {
  if (CONFIRMED.load()) return false;
  const std::size_t busy = busy_count ? busy_count() : 0;
  // With no window left to ask, nobody could answer: the exit goes on.
  if (busy == 0 || windows.labels().empty()) return false;
  windows.emit_all("app://quit-requested", busy);
  return true;
}

}  // namespace ormavel::app::quit
