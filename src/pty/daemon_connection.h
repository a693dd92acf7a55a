#pragma once
// One socket to the daemon, carrying one session. Its thread writes the queued requests as the
// daemon takes them and reads the daemon's events, so no caller ever waits on the socket: a
// daemon that stops reading costs a bounded queue and, after a while, this one connection.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "daemon-core/line_splitter.h"
#include "daemon-core/messages.h"
#include "pty/failure.h"
#include "pty-core/pty_process.h"

namespace ormavel::pty::daemon {

/// Requests waiting for the daemon past which it counts as gone: room for the largest paste the
/// page sends at once (16 MiB, a third more as base64) with another behind it.
inline constexpr std::size_t kWriteQueueBytes = 64u << 20;
/// How long queued requests may wait without the daemon taking a byte of them before the daemon
/// is asked whether it still serves, and how long a closing connection waits for it to hang up.
inline constexpr auto kStallLimit = std::chrono::seconds(5);
/// How long that question waits for its answer.
inline constexpr auto kAnswerLimit = std::chrono::seconds(2);

inline constexpr std::string_view kConnectionLost = "裏方との道が切れました";
inline constexpr std::string_view kDaemonStalled = "裏方が受け取りません";

/// An "output" line in the exact form the daemon writes it, read without the JSON reader: such
/// lines are nearly all of the traffic. Nothing for any other line, which the full reader takes.
[[nodiscard]] std::optional<daemon_core::event::Output> written_output(std::string_view line);

class DaemonConnection {
 public:
  enum class End { hung_up, failed, stalled, stopped };
  using OnEvent = std::function<void(const daemon_core::Event&)>;

  /// Nothing, with the system's text in error, when the thread's wake-up descriptor cannot be made.
  [[nodiscard]] static std::shared_ptr<DaemonConnection> open(OwnedFd socket, std::string& error);

  /// Queues the request's line for the thread: the failure when the connection is over or its
  /// queue past the bound (which ends it).
  [[nodiscard]] Failure send(const daemon_core::Request& request);
  /// Once the queue has gone out, tells the daemon nothing more comes; the thread then ends when
  /// the daemon, having acted on every request, hangs up (or after kStallLimit).
  void finish();
  /// Ends the thread at once.
  void stop();
  /// Asks the thread to check may_read again.
  void wake() const;

  /// The thread: hands every event read to on_event, reading only while may_read holds. Requests
  /// untaken for kStallLimit end it as stalled unless still_serving says the daemon answers: a
  /// shell that reads nothing makes the daemon hold its input, and then this connection, back.
  End run(const OnEvent& on_event, const std::function<bool()>& may_read,
          const std::function<bool()>& still_serving);

 private:
  using Clock = std::chrono::steady_clock;
  DaemonConnection(OwnedFd socket, OwnedFd wake) : socket_(std::move(socket)), wake_(std::move(wake)) {}
  /// Writes what the socket takes now; false when it fails.
  [[nodiscard]] bool write_queued();
  /// Reads what the socket has; hung_up, failed, or nothing to say.
  [[nodiscard]] std::optional<End> read_events(daemon_core::LineSplitter& splitter, const OnEvent& on_event,
                                               const std::function<bool()>& may_read);

  OwnedFd socket_;
  OwnedFd wake_;  // eventfd: a request queued, room to read, finish or stop
  std::atomic<bool> stop_{false};

  std::mutex mutex_;  // guards the queue and the flags below
  std::string queued_;
  std::size_t written_ = 0;  // bytes of queued_ already written
  Clock::time_point progress_;  // when the daemon last took bytes, or the queue last filled from empty
  bool over_bound_ = false;
  bool finishing_ = false;
  bool over_ = false;
};

}  // namespace ormavel::pty::daemon
