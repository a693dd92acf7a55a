#pragma once
// A few threads of their own for long network waits (an AI request may take minutes), so that no
// worker of the runtime waits with them. Work beyond what the threads take waits in a queue, so
// many quick requests never make many threads. At the end of the run the waits are told to stop,
// the queued work runs (told so too) and every thread is joined.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ormavel::net {

class RequestThreads {
 public:
  /// Enough for a few long requests at once; more wait their turn.
  static constexpr std::size_t kDefaultThreads = 4;

  explicit RequestThreads(std::size_t max_threads = kDefaultThreads) : max_threads_(max_threads) {}
  ~RequestThreads() { shut_down(); }
  RequestThreads(const RequestThreads&) = delete;
  RequestThreads& operator=(const RequestThreads&) = delete;

  /// Runs the work on one of the threads (a new one while fewer than the most are there and none
  /// is free), else queues it; after shut_down it runs at once on the caller's thread, where
  /// stopping() already says true, so its answer still goes out.
  void run(std::function<void()> work);
  /// For the work's requests: true once the run is ending.
  [[nodiscard]] bool stopping() const { return stopping_; }
  /// Stops the waits, lets the queued work run and joins every thread.
  void shut_down();

 private:
  void serve();

  const std::size_t max_threads_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t free_threads_ = 0;
};

}  // namespace ormavel::net
