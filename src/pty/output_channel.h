#pragma once
// The hand-over of one session's output from its reader to its pump. Bounded: past the limit the
// reader stops reading the terminal, so a page that falls behind slows the shell instead of
// growing memory, and nothing read is ever dropped. The pump says what is worth waking it for, so
// a fast stream wakes it once per batch rather than once per read.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace ormavel::pty {

class OutputChannel {
 public:
  using Chunk = std::vector<std::uint8_t>;
  using Clock = std::chrono::steady_clock;

  /// on_room runs (on the pump's thread) when the reader was told to wait and may read again.
  OutputChannel(std::size_t limit_bytes, std::function<void()> on_room)
      : limit_(limit_bytes), on_room_(std::move(on_room)) {}

  // Reader side.
  /// False when the limit is reached; the reader then waits for on_room.
  [[nodiscard]] bool has_room();
  void push(Chunk chunk);
  /// No more output; the pump drains what is left and ends.
  void end();

  // Pump side.
  /// What ends a wait besides the end of output: the deadline (none: only the others), this many
  /// bytes pending, or any chunk read after a moment.
  struct WakeWhen {
    const Clock::time_point* deadline = nullptr;
    std::size_t pending_bytes = 1;
    Clock::time_point chunk_after = Clock::time_point::max();
  };
  enum class Took { chunks, timed_out, ended };
  /// Waits as asked, then moves whole chunks onto the end of batch until it holds at least
  /// `up_to` bytes or none are left. `ended` only once every chunk has been taken.
  Took take(Chunk& batch, std::size_t up_to, const WakeWhen& when);

  /// When the latest chunk was read.
  [[nodiscard]] Clock::time_point last_push() const;
  /// Bytes read but not yet taken by the pump.
  [[nodiscard]] std::size_t pending() const;

 private:
  const std::size_t limit_;
  const std::function<void()> on_room_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Chunk> chunks_;
  std::size_t pending_ = 0;
  Clock::time_point last_push_;
  bool ended_ = false;
  bool reader_waiting_ = false;
  const WakeWhen* pump_waiting_ = nullptr;  // what the pump is waiting for, while it waits
};

}  // namespace ormavel::pty
