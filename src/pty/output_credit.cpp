/*
 * Keeps a signed count of the bytes that may still be sent; waiters sleep until it is positive or
 * the credit is closed.
 */
#include "pty/output_credit.h"

#include <algorithm>

namespace ormavel::pty {

bool OutputCredit::wait_for_room() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || left_ > 0; });
  return !closed_;
}

void OutputCredit::spend(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  left_ -= static_cast<std::int64_t>(bytes);
}

void OutputCredit::grant(std::size_t bytes) {
  bool room;
  {
    std::lock_guard lock(mutex_);
    const bool had_room = left_ > 0;
    // Huge grants are caught before the signed addition. With a window of 100 and -50 left,
    // granting 50 gives 0: still no room.
    left_ = bytes >= static_cast<std::size_t>(window_) ? window_ : std::min(window_, left_ + static_cast<std::int64_t>(bytes));
    room = !had_room && left_ > 0;
  }
  if (room) changed_.notify_all();
}

void OutputCredit::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace ormavel::pty
