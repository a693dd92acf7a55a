/*
 * Hands queued work to a small set of threads that start on demand and live until shut_down.
 * mutex_ guards the queue, the thread list and the count of free threads, and is released while
 * work runs.
 */
#include "net/request_threads.h"

namespace ormavel::net {

void RequestThreads::run(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    work();
    return;
  }
  queue_.push_back(std::move(work));
  if (free_threads_ == 0 && threads_.size() < max_threads_) threads_.emplace_back([this] { serve(); });
  else work_ready_.notify_one();
}

void RequestThreads::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++free_threads_;
    work_ready_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    --free_threads_;
    if (queue_.empty()) return;  // the run is ending and nothing waits
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
  }
}

void RequestThreads::shut_down() {
  std::vector<std::thread> all;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    all.swap(threads_);
  }
  // Joining happens without the lock, because serve needs it to drain the queue. A second call
  // finds threads_ empty and joins nothing.
  work_ready_.notify_all();
  for (auto& thread : all) thread.join();
}

}  // namespace ormavel::net
