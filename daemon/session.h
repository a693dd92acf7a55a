#pragma once
// One hosted shell: its terminal, its replay ring, its input queue, the connection that receives
// its output, and the thread that moves bytes both ways.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "daemon-core/messages.h"
#include "daemon/output_queue.h"
#include "daemon/replay_ring.h"
#include "daemon/waker.h"
#include "pty-core/pty_process.h"

namespace ormaveld {

/// Input a session holds for its shell before a write waits for the shell to read, which holds
/// up the reading of the connection that writes it: a flood waits in that client, not here.
inline constexpr std::size_t kInputQueueBytes = 1 << 20;

class Session : public std::enable_shared_from_this<Session> {
 public:
  /// Called on the session's thread when its output has ended, before "exited" is sent.
  using OnEnd = std::function<void(const std::shared_ptr<Session>&)>;

  Session(std::string key, ormavel::pty::PtyProcess process, std::string cwd, std::uint64_t instance,
          std::shared_ptr<Waker> waker);

  /// Starts the thread and queues "attached" (not resumed) to `receiver`, which then gets the
  /// output. Returns an empty text, or the reason the thread could not start.
  [[nodiscard]] std::string start(const std::shared_ptr<OutputQueue>& receiver, OnEnd on_end);
  /// Resizes, then in one step queues "attached" with the replay to `receiver` and makes it the
  /// receiver, so no output is lost or sent twice. False when the session has already ended.
  [[nodiscard]] bool take_over(const std::shared_ptr<OutputQueue>& receiver, std::uint16_t cols,
                               std::uint16_t rows);
  /// Queues bytes for the shell; they go in as fast as the shell reads them. Waits while
  /// kInputQueueBytes or more are still queued, until the shell reads or the session ends.
  void write(std::vector<std::uint8_t> bytes);
  void resize(std::uint16_t cols, std::uint16_t rows) const;
  /// Ends the shell (hang-up, then kill) on the session's thread; "exited" follows.
  void close();
  /// Waits until the thread has finished and the shell is reaped.
  void wait_finished();

  [[nodiscard]] ormavel::daemon_core::SessionInfo info() const;
  [[nodiscard]] const std::string& key() const { return key_; }

 private:
  void run(OnEnd on_end);
  /// Moves input into the terminal and output out of it until the output ends or a close.
  void pump();
  void deliver(std::span<const std::uint8_t> bytes);
  void push_attached(const std::shared_ptr<OutputQueue>& receiver, bool resumed);
  void finish();

  const std::string key_;
  ormavel::pty::PtyProcess process_;
  const std::string cwd_;
  const std::uint64_t started_at_;
  const std::uint64_t instance_;
  const std::shared_ptr<Waker> waker_;

  std::mutex mutex_;  // guards everything below
  ReplayRing replay_;
  std::shared_ptr<OutputQueue> receiver_;
  std::vector<std::uint8_t> input_;
  std::size_t input_sent_ = 0;
  std::condition_variable input_taken_;  // the shell read input, or the session is ending
  bool closing_ = false;
  bool ended_ = false;
  bool finished_ = false;
  std::condition_variable finished_changed_;
};

}  // namespace ormaveld
