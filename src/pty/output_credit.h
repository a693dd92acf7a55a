#pragma once
// How much of one session's output the page may hold unparsed. The pump spends credit on every
// batch it sends and waits when it is spent; the page gives it back as its terminal parses the
// bytes. So a slow page slows its own shell, and nothing queues without bound on the way.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace ormavel::pty {

/// Output the page may hold before it has parsed any of it: eight batches, enough to keep a fast
/// page busy across an acknowledgement's round trip, which through the browser's socket takes
/// 10-50 ms on a busy machine, little enough (well under 100 ms of parsing) that a key's echo in
/// the same pane never waits long behind it.
inline constexpr std::size_t kOutputCreditBytes = 2048u << 10;

class OutputCredit {
 public:
  explicit OutputCredit(std::size_t window = kOutputCreditBytes)
      : window_(static_cast<std::int64_t>(window)), left_(window_) {}

  /// Waits while the page holds a full window; false once closed.
  [[nodiscard]] bool wait_for_room();
  /// A batch has been sent; it may take the credit below zero by less than one batch.
  void spend(std::size_t bytes);
  /// The page has parsed this many more bytes. A page that claims more than it was sent never
  /// gets more than one window ahead.
  void grant(std::size_t bytes);
  /// Ends every wait for good: the session is ending or nobody will read it any more.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::int64_t window_;
  std::int64_t left_;
  bool closed_ = false;
};

}  // namespace ormavel::pty
