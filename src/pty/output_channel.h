#pragma once
// The hand-over of one session's output from its reader to its pump. Bounded: past the limit the
// reader stops reading the terminal, so a page that falls behind slows the shell instead of
// growing memory, and nothing read is ever dropped.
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
  enum class Took { chunks, timed_out, ended };
  /// Moves whole chunks onto the end of batch until it holds at least `up_to` bytes or none are
  /// left; waits for the first one until the deadline (or for ever without one).
  Took take(Chunk& batch, std::size_t up_to, const Clock::time_point* deadline);

  /// Bytes read but not yet taken by the pump.
  [[nodiscard]] std::size_t pending() const;

 private:
  const std::size_t limit_;
  const std::function<void()> on_room_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Chunk> chunks_;
  std::size_t pending_ = 0;
  bool ended_ = false;
  bool reader_waiting_ = false;
};

}  // namespace ormavel::pty
