#pragma once
// The terminal side of one direct session: a thread that reads the shell's output into the
// session's channel and writes the input that the terminal could not take at once, so neither a
// full terminal nor a slow page ever holds the caller.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pty/output_channel.h"
#include "pty-core/pty_process.h"

namespace ormavel::pty {

inline constexpr std::size_t kReadChunkBytes = 8192;
/// Output read but not yet batched, past which the reader leaves the rest in the terminal. A few
/// batches: while the page's credit is spent this is all that waits here, and after Ctrl+C it is
/// all the page still has to get through besides what its credit let out.
inline constexpr std::size_t kPendingOutputLimit = 256u << 10;

class SessionIo {
 public:
  /// Nothing, with the system's text in error, when the thread's wake-up descriptor cannot be made.
  [[nodiscard]] static std::shared_ptr<SessionIo> create(std::shared_ptr<const PtyProcess> process,
                                                         std::string& error);

  [[nodiscard]] OutputChannel& output() { return channel_; }

  /// Writes what the terminal takes now and queues the rest behind earlier queued input.
  /// A failure message when the terminal refuses the bytes.
  [[nodiscard]] std::optional<std::string> write(std::span<const std::uint8_t> bytes);

  /// The pty_reader thread: runs until the output ends (the last holder of the terminal has gone,
  /// or it fails) or stop() is called, then ends the channel.
  void run();
  void stop();

 private:
  SessionIo(std::shared_ptr<const PtyProcess> process, OwnedFd wake);
  void wake() const;
  /// On the thread: writes queued input as far as the terminal takes it.
  void drain_input();
  /// On the thread: false once the output has ended.
  [[nodiscard]] bool read_output(std::span<std::uint8_t> buffer);

  std::shared_ptr<const PtyProcess> process_;
  OwnedFd wake_;  // eventfd: input queued, room in the channel, or stop
  OutputChannel channel_;
  std::atomic<bool> stop_{false};

  std::mutex input_mutex_;
  std::vector<std::uint8_t> input_;  // queued input, written from input_written_ on
  std::size_t input_written_ = 0;
  bool ended_ = false;
};

}  // namespace ormavel::pty
