#pragma once
// The threads of the sessions (reader, pump, child waiter): none is joined while the program
// runs, but all are stopped and joined before the objects they use go away.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace ormavel::pty {

class ThreadGroup {
 public:
  ThreadGroup() = default;
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  ~ThreadGroup() { stop_and_join(); }

  /// Runs body on a thread of its own; stop, when given, asks it to end early. Throws
  /// std::system_error when no thread can be started, as std::thread does.
  void start(std::function<void()> body, std::function<void()> stop = {});

  /// Asks every thread to stop and waits for all of them, including any started meanwhile.
  void stop_and_join();

 private:
  struct Member {
    std::thread thread;
    std::function<void()> stop;
    std::shared_ptr<std::atomic<bool>> done;
  };

  std::mutex mutex_;
  std::list<Member> members_;
};

}  // namespace ormavel::pty
