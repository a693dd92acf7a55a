#include "pty/recent_output.h"

namespace ormavel::pty {

void RecentOutput::keep_and_send(std::span<const std::uint8_t> batch, const std::function<void()>& send) {
  std::lock_guard lock(mutex_);
  kept_.append(reinterpret_cast<const char*>(batch.data()), batch.size());
  // Trimmed only once twice as much is kept, so a fast stream does not move the bytes every batch.
  if (kept_.size() > 2 * kRecentOutputBytes) kept_.erase(0, kept_.size() - kRecentOutputBytes);
  send();
}

std::string RecentOutput::take_over(const std::function<void()>& take_over) {
  std::lock_guard lock(mutex_);
  take_over();
  return kept_.size() > kRecentOutputBytes ? kept_.substr(kept_.size() - kRecentOutputBytes) : kept_;
}

}  // namespace ormavel::pty
