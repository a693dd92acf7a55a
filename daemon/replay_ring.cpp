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
  // Grow by doubling as usual, but never past the cap: a full ring holds no spare storage.
  if (bytes_.size() + growth > bytes_.capacity()) {
    bytes_.reserve(std::min(capacity_, std::max(bytes_.capacity() * 2, bytes_.size() + growth)));
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(growth));
  // Once full, overwrite the oldest bytes: up to the end of the storage, then from its start.
  const auto rest = bytes.subspan(growth);
  const std::size_t first = std::min(rest.size(), capacity_ - start_);
  std::copy_n(rest.begin(), first, bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
  std::copy(rest.begin() + static_cast<std::ptrdiff_t>(first), rest.end(), bytes_.begin());
  start_ = (start_ + rest.size()) % capacity_;
}

std::vector<std::uint8_t> ReplayRing::copy() const {
  std::vector<std::uint8_t> oldest_first(bytes_.begin() + static_cast<std::ptrdiff_t>(start_), bytes_.end());
  oldest_first.insert(oldest_first.end(), bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
  return oldest_first;
}

}  // namespace ormaveld
