/*
 * Moves chunks between two threads under one mutex while counting the bytes that wait. Each side
 * leaves word for the other: take publishes its wake conditions for push to test, and has_room
 * records a refused reader for take to release. Notifications and the room callback run after the
 * mutex is released.
 */
#include "pty/output_channel.h"

namespace ormavel::pty {

bool OutputChannel::has_room() {
  std::lock_guard lock(mutex_);
  // Set under the same lock as the comparison, so a take that frees room cannot slip in between
  // and leave the reader waiting.
  reader_waiting_ = pending_ >= limit_;
  return !reader_waiting_;
}

void OutputChannel::push(Chunk chunk) {
  bool wake_pump;
  {
    std::lock_guard lock(mutex_);
    pending_ += chunk.size();
    last_push_ = Clock::now();
    chunks_.push_back(std::move(chunk));
    wake_pump = pump_waiting_ && (pending_ >= pump_waiting_->pending_bytes || last_push_ >= pump_waiting_->chunk_after);
  }
  if (wake_pump) arrived_.notify_one();
}

void OutputChannel::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  arrived_.notify_one();
}

OutputChannel::Took OutputChannel::take(Chunk& batch, std::size_t up_to, const WakeWhen& when) {
  bool wake_reader = false;
  {
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
      return ended_ || pending_ >= when.pending_bytes || (!chunks_.empty() && last_push_ >= when.chunk_after);
    };
    // Points at the caller's argument, so it must be cleared before take returns.
    pump_waiting_ = &when;
    if (when.deadline) {
      arrived_.wait_until(lock, *when.deadline, ready);
    } else {
      arrived_.wait(lock, ready);
    }
    pump_waiting_ = nullptr;
    // Chunks already queued are handed over even when the deadline has passed.
    if (chunks_.empty()) return ended_ ? Took::ended : Took::timed_out;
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

OutputChannel::Clock::time_point OutputChannel::last_push() const {
  std::lock_guard lock(mutex_);
  return last_push_;
}

std::size_t OutputChannel::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace ormavel::pty
