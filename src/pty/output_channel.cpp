#include "pty/output_channel.h"

namespace ormavel::pty {

bool OutputChannel::has_room() {
  std::lock_guard lock(mutex_);
  reader_waiting_ = pending_ >= limit_;
  return !reader_waiting_;
}

void OutputChannel::push(Chunk chunk) {
  {
    std::lock_guard lock(mutex_);
    pending_ += chunk.size();
    chunks_.push_back(std::move(chunk));
  }
  arrived_.notify_one();
}

void OutputChannel::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  arrived_.notify_one();
}

OutputChannel::Took OutputChannel::take(Chunk& batch, std::size_t up_to, const Clock::time_point* deadline) {
  bool wake_reader = false;
  {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return !chunks_.empty() || ended_; };
    if (deadline) {
      if (!arrived_.wait_until(lock, *deadline, ready)) return Took::timed_out;
    } else {
      arrived_.wait(lock, ready);
    }
    if (chunks_.empty()) return Took::ended;
    while (!chunks_.empty() && batch.size() < up_to) {
      Chunk& chunk = chunks_.front();
      batch.insert(batch.end(), chunk.begin(), chunk.end());
      pending_ -= chunk.size();
      chunks_.pop_front();
    }
    // Half the limit, so the reader is not woken for every chunk taken.
    if (reader_waiting_ && pending_ <= limit_ / 2) {
      reader_waiting_ = false;
      wake_reader = true;
    }
  }
  if (wake_reader && on_room_) on_room_();
  return Took::chunks;
}

std::size_t OutputChannel::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace ormavel::pty
