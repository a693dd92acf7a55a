#pragma once
// A thread of its own for each long network wait (an AI request may take minutes), so that no
// worker of the runtime waits with it. At the end of the run the waits are told to stop and
// every thread is joined.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace ormavel::net {

class RequestThreads {
 public:
  RequestThreads() = default;
  ~RequestThreads() { shut_down(); }
  RequestThreads(const RequestThreads&) = delete;
  RequestThreads& operator=(const RequestThreads&) = delete;

  /// Runs the work on a new thread; after shut_down it runs at once on the caller's thread,
  /// where stopping() already says true, so its answer still goes out.
  void run(std::function<void()> work);
  /// For the work's requests: true once the run is ending.
  [[nodiscard]] bool stopping() const { return stopping_; }
  /// Stops the waits and joins every thread.
  void shut_down();

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void join_finished();

  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::list<Running> running_;
};

}  // namespace ormavel::net
