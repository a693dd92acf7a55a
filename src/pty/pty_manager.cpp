#include "pty/pty_manager.h"

#include <csignal>
#include <utility>
#include <vector>

namespace ormavel::pty {

std::uint32_t PtyManager::take_next_id() {
  std::lock_guard lock(next_id_mutex_);
  return ++next_id_;
}

void PtyManager::shut_down() {
  stopping_ = true;
  threads_.stop_and_join();
  SessionTable ending = with_sessions([](SessionTable& sessions) { return std::exchange(sessions, {}); });
  // Every shell hears the hang-up before the first is waited for, so they end side by side.
  for (const auto& [id, session] : ending)
    if (session->child) session->child->signal(SIGHUP);
  ending.clear();
}

}  // namespace ormavel::pty
