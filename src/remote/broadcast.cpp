/*
 * Appends sealed texts to a ring under one mutex, numbers them without gaps and drops the oldest
 * once a bound is passed. Readers keep a position and pull from there; a wakeup carries no text.
 * Subscribers are held weakly, and expired ones are cleared at the next subscribe.
 */
#include "remote/broadcast.h"

#include <algorithm>

namespace ormavel::remote {

std::uint64_t Broadcast::publish(std::optional<std::uint32_t> output_of, std::string sealed) {
  std::uint64_t seq = 0;
  {
    std::lock_guard lock(mutex_);
    seq = next_seq_++;
    bytes_ += sealed.size();
    ring_.push_back({seq, output_of, std::make_shared<const std::string>(std::move(sealed))});
    // The byte bound spares the newest text, so one larger than max_bytes_ can still be read.
    while (ring_.size() > max_messages_ || (bytes_ > max_bytes_ && ring_.size() > 1)) {
      bytes_ -= ring_.front().sealed->size();
      ring_.pop_front();
    }
  }
  wake_all();
  return seq;
}

std::uint64_t Broadcast::end() const {
  std::lock_guard lock(mutex_);
  return next_seq_;
}

std::uint64_t Broadcast::subscribe(const std::shared_ptr<Wakeup>& wakeup) {
  std::lock_guard lock(mutex_);
  std::erase_if(subscribers_, [](const auto& weak) { return weak.expired(); });
  subscribers_.push_back(wakeup);
  return next_seq_;
}

BroadcastRead Broadcast::read(std::uint64_t& position, std::size_t max_bytes) const {
  BroadcastRead out;
  std::lock_guard lock(mutex_);
  const std::uint64_t first = ring_.empty() ? next_seq_ : ring_.front().seq;
  if (position < first) {
    out.lagged = true;
    position = first;
  }
  std::size_t taken = 0;
  // Numbers have no gaps, so the difference is an index: position 5 with first 2 starts at
  // ring_[3]. position must not exceed next_seq_.
  for (auto it = ring_.begin() + static_cast<std::ptrdiff_t>(position - first); it != ring_.end(); ++it) {
    if (!out.texts.empty() && taken + it->sealed->size() > max_bytes) break;
    taken += it->sealed->size();
    out.texts.push_back(*it);
    ++position;
  }
  out.closed = closed_ && position == next_seq_;
  return out;
}

void Broadcast::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  wake_all();
}

void Broadcast::wake_all() {
  // The shared pointers keep the wakeups alive while notify runs without the lock.
  std::vector<std::shared_ptr<Wakeup>> live;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : subscribers_) {
      if (auto w = weak.lock()) live.push_back(std::move(w));
    }
  }
  for (const auto& w : live) w->notify();
}

}  // namespace ormavel::remote
