#pragma once
// The latest output of one direct session, kept so that a page that takes the session over (after
// a reload or a lost connection) is shown what came before, joined to the live stream with
// neither a gap nor an overlap: batches are kept and sent under the same lock the take-over holds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

namespace ormavel::pty {

inline constexpr std::size_t kRecentOutputBytes = 256u << 10;

class RecentOutput {
 public:
  /// Keeps the batch, then runs send, both before any take-over can come between.
  void keep_and_send(std::span<const std::uint8_t> batch, const std::function<void()>& send);
  /// What was kept; anything sent later is sent after take_over has run.
  [[nodiscard]] std::string take_over(const std::function<void()>& take_over);

 private:
  std::mutex mutex_;
  std::string kept_;
};

}  // namespace ormavel::pty
