#pragma once
// The lines waiting to go out on one client connection. One writer thread drains it, so a client
// that reads slowly holds up nobody but the sessions whose output it receives.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "daemon/waker.h"

namespace ormaveld {

class OutputQueue {
 public:
  explicit OutputQueue(std::size_t bound) : bound_(bound) {}

  /// Queues a whole line. False once the connection is closing or gone: the line is dropped.
  bool push(std::string line);
  /// Whether a session may read more output for this connection. When not, `waker` is woken
  /// once the writer has made room (or the connection ends).
  [[nodiscard]] bool has_room_or_wake(const std::shared_ptr<Waker>& waker);
  /// Waits until there is room for a reply; false when the connection is gone.
  bool wait_for_room();

  /// Writer side: waits for lines and takes them all. Empty once closed and drained.
  [[nodiscard]] std::vector<std::string> take();
  /// No more lines are accepted; what is queued still goes out.
  void close();
  /// The socket failed: drop everything and accept nothing more.
  void abandon();

 private:
  void wake_waiters(std::unique_lock<std::mutex>& lock);

  const std::size_t bound_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::size_t bytes_ = 0;
  bool open_ = true;
  std::vector<std::shared_ptr<Waker>> waiting_;
};

}  // namespace ormaveld
