#pragma once
// A program running on a new pseudo-terminal: the piece both the daemon and direct sessions build on.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/owned_fd.h"

namespace ormavel::pty {

using base::OwnedFd;

/// What to start and where.
struct SpawnOptions {
  std::string program;               ///< path, or a name looked up in PATH of the environment
  std::vector<std::string> argv;     ///< argv[0] included
  std::vector<std::string> environment;  ///< NAME=VALUE entries, the child's whole environment
  std::string working_folder;        ///< empty: the caller's
  std::uint16_t cols = 80;
  std::uint16_t rows = 24;
};

/// Outcome of one non-blocking read of the terminal's output.
struct ReadResult {
  enum class Kind { data, would_block, end, error } kind;
  std::size_t size = 0;  ///< bytes read, for data
  int error = 0;         ///< errno, for error
};

/// One child on a pseudo-terminal. The child runs in its own session with the terminal as its
/// controlling terminal and as its only descriptors (0, 1, 2), with default signal handling and an
/// empty signal mask. The master side is non-blocking and close-on-exec. Dropping the object
/// ends the child (hang-up, then kill) and reaps it, so no zombie is left behind.
class PtyProcess {
 public:
  enum class Failure { open_terminal, start_program };
  struct SpawnError {
    Failure failure;
    std::string reason;  ///< the system's text
  };

  /// Starts the program, or says which step failed and why.
  [[nodiscard]] static std::optional<PtyProcess> spawn(const SpawnOptions& options, SpawnError& error);

  PtyProcess(PtyProcess&&) noexcept;
  PtyProcess& operator=(PtyProcess&&) noexcept;
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;
  ~PtyProcess();

  [[nodiscard]] int master_fd() const { return master_.get(); }
  [[nodiscard]] pid_t pid() const { return pid_; }

  /// Reads what the terminal has. The end of output (the last slave descriptor closed, which
  /// Linux reports as EIO) is Kind::end.
  [[nodiscard]] ReadResult read(std::span<std::uint8_t> buffer) const;
  /// Writes as much as the terminal takes now; returns the count, or -1 with errno set
  /// (EAGAIN when the terminal is full).
  [[nodiscard]] ssize_t write_some(std::span<const std::uint8_t> bytes) const;
  /// Writes everything, waiting while the terminal is full. Returns 0 or an errno.
  [[nodiscard]] int write_all(std::span<const std::uint8_t> bytes) const;
  /// Sets the terminal size (the foreground job gets SIGWINCH). Returns 0 or an errno.
  [[nodiscard]] int resize(std::uint16_t cols, std::uint16_t rows) const;

  /// Sends a signal unless the child is already reaped. Returns 0 or an errno.
  int signal(int signal_number) const;
  /// The wait status if the child has ended (reaping it), else nothing.
  [[nodiscard]] std::optional<int> try_wait();
  /// Waits for the child to end and returns its wait status.
  int wait();
  /// Hang-up, then up to five checks 50 ms apart, then a kill; returns the wait status.
  int terminate();

 private:
  PtyProcess(OwnedFd master, pid_t pid) : master_(std::move(master)), pid_(pid) {}

  OwnedFd master_;
  pid_t pid_ = -1;
  std::optional<int> status_;  // set once reaped
};

}  // namespace ormavel::pty
