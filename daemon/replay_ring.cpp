#include "daemon/replay_ring.h"

#include <algorithm>

namespace ormaveld {

void ReplayRing::append(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= capacity_) {
    bytes_.assign(bytes.end() - static_cast<std::ptrdiff_t>(capacity_), bytes.end());
    start_ = 0;
    return;
  }
  const std::size_t growth = std::min(bytes.size(), capacity_ - bytes_.size());
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(growth));
  for (std::uint8_t byte : bytes.subspan(growth)) {
    bytes_[start_] = byte;
    start_ = (start_ + 1) % capacity_;
  }
}

std::vector<std::uint8_t> ReplayRing::copy() const {
  std::vector<std::uint8_t> oldest_first(bytes_.begin() + static_cast<std::ptrdiff_t>(start_), bytes_.end());
  oldest_first.insert(oldest_first.end(), bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
  return oldest_first;
}

}  // namespace ormaveld
