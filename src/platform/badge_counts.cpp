#include "platform/badge.h"

namespace ormavel::platform {

void BadgeCounts::set(std::string_view window, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  counts_.insert_or_assign(std::string(window), count);
  show_sum();
}

void BadgeCounts::forget(std::string_view window) {
  std::lock_guard lock(mutex_);
  if (auto it = counts_.find(window); it != counts_.end()) counts_.erase(it);
  show_sum();
}

void BadgeCounts::show_sum() {
  std::uint64_t total = 0;
  for (const auto& [window, count] : counts_) total += count;
  badge_.show(total);
}

}  // namespace ormavel::platform
