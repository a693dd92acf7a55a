/*
 * Passes lines from the threads that push to the one that takes, counting queued bytes against a
 * bound under one mutex. Pushing neither waits nor checks the bound: a producer asks for room
 * first, by blocking or by leaving a waker. Taking, closing and abandoning notify the condition
 * and then wake every waker left behind.
 */
#include "daemon/output_queue.h"

namespace ormaveld {

bool OutputQueue::push(std::string line) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  bytes_ += line.size();
  lines_.push_back(std::move(line));
  changed_.notify_all();
  return true;
}

bool OutputQueue::has_room_or_wake(const std::shared_ptr<Waker>& waker) {
  std::lock_guard lock(mutex_);
  if (!open_ || bytes_ < bound_) return true;
  waiting_.push_back(waker);
  return false;
}

bool OutputQueue::wait_for_room() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !open_ || bytes_ < bound_; });
  return open_;
}

std::vector<std::string> OutputQueue::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !lines_.empty() || !open_; });
  std::vector<std::string> taken;
  taken.swap(lines_);
  bytes_ = 0;
  changed_.notify_all();
  wake_waiters(lock);
  return taken;
}

void OutputQueue::close() {
  std::unique_lock lock(mutex_);
  open_ = false;
  changed_.notify_all();
  wake_waiters(lock);
}

void OutputQueue::abandon() {
  std::unique_lock lock(mutex_);
  open_ = false;
  lines_.clear();
  bytes_ = 0;
  changed_.notify_all();
  wake_waiters(lock);
}

// Releases the caller's lock before waking, so this has to be the caller's last use of the guarded
// state. Swapping the list out uses up each registration.
void OutputQueue::wake_waiters(std::unique_lock<std::mutex>& lock) {
  std::vector<std::shared_ptr<Waker>> waiting;
  waiting.swap(waiting_);
  lock.unlock();
  for (const auto& waker : waiting) waker->wake();
}

}  // namespace ormaveld
