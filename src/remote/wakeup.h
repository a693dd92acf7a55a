#pragma once
// A flag one waiter sleeps on and any thread raises: the peer loop's single place to wait, poked
// by its inbound queue, its outbound queue draining, the broadcast and the end of the run.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ormavel::remote {

class Wakeup {
 public:
  void notify() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    cv_.notify_all();
  }

  /// Returns once raised (and lowers the flag) or at the deadline.
  void wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, deadline, [this] { return raised_; });
    raised_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool raised_ = false;
};

}  // namespace ormavel::remote
