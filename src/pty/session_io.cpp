/*
 * Moves bytes between a shell's terminal and its session on one polling thread. A caller writes
 * straight to the terminal while nothing is queued and leaves the rest to the thread, which drains
 * it as the terminal takes it; output flows the other way into the channel until that is full. An
 * eventfd interrupts the poll when the queue, the channel's room or the stop flag changes. The
 * input mutex covers both the direct write and the drain, which keeps typed bytes in order.
 */
#include "pty/session_io.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace ormavel::pty {

std::shared_ptr<SessionIo> SessionIo::create(std::shared_ptr<const PtyProcess> process, std::string& error) {
  OwnedFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::shared_ptr<SessionIo>(new SessionIo(std::move(process), std::move(wake)));
}

// wake_ is declared before channel_, so the descriptor is open before the channel's callback can
// use it and closes after the channel is gone.
SessionIo::SessionIo(std::shared_ptr<const PtyProcess> process, OwnedFd wake)
    : process_(std::move(process)), wake_(std::move(wake)), channel_(kPendingOutputLimit, [this] { this->wake(); }) {}

void SessionIo::wake() const {
  const std::uint64_t one = 1;
  // The result can be ignored: a write that would overflow the counter fails, but the descriptor
  // is then readable already and wakes the poll anyway.
  [[maybe_unused]] const ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
}

void SessionIo::stop() {
  // Set before the wake. The other way round, the thread could consume the wake, still see false
  // and go back to a poll without a timeout.
  stop_ = true;
  wake();
}

std::optional<std::string> SessionIo::write(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(input_mutex_);
  // Only an empty queue allows a direct write; otherwise these bytes would overtake earlier ones.
  if (input_.empty()) {
    const ssize_t wrote = bytes.empty() ? 0 : process_->write_some(bytes);
    if (wrote < 0 && errno != EAGAIN) return "書き込み失敗: " + std::string(std::strerror(errno));
    // EAGAIN counts as nothing taken. If the terminal takes 3 of 10 bytes, the last 7 are queued;
    // on EAGAIN all 10 are.
    bytes = bytes.subspan(wrote < 0 ? 0 : static_cast<std::size_t>(wrote));
    if (bytes.empty() || ended_) return std::nullopt;  // after the end nothing reads the rest
  }
  input_.insert(input_.end(), bytes.begin(), bytes.end());
  // The thread may be in a poll that does not watch for POLLOUT, so it must come round again to
  // see the queue.
  wake();
  return std::nullopt;
}

void SessionIo::drain_input() {
  std::lock_guard lock(input_mutex_);
  while (input_written_ < input_.size()) {
    const ssize_t wrote = process_->write_some(std::span(input_).subspan(input_written_));
    if (wrote < 0 && errno == EAGAIN) return;
    if (wrote < 0) break;  // the terminal is gone; its end of output reports it
    // Moving an offset avoids shifting the queue after each partial write; on EAGAIN both stay as
    // they are for the next call.
    input_written_ += static_cast<std::size_t>(wrote);
  }
  input_.clear();
  input_written_ = 0;
}

bool SessionIo::read_output(std::span<std::uint8_t> buffer) {
  // Reads until the terminal is empty or the channel full, sparing a poll per chunk.
  do {
    const ReadResult got = process_->read(buffer);
    if (got.kind == ReadResult::Kind::would_block) return true;
    if (got.kind != ReadResult::Kind::data) return false;
    channel_.push(OutputChannel::Chunk(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got.size)));
  } while (channel_.has_room());
  return true;
}

void SessionIo::run() {
  std::array<std::uint8_t, kReadChunkBytes> buffer;
  while (!stop_) {
    // Sampled before the poll. Room that appears afterwards triggers the channel's wake, and the
    // next round samples again.
    const bool want_output = channel_.has_room();
    bool want_input;
    {
      std::lock_guard lock(input_mutex_);
      want_input = !input_.empty();
    }
    std::array<pollfd, 2> watched{{{wake_.get(), POLLIN, 0},
                                   {process_->master_fd(),
                                    static_cast<short>((want_output ? POLLIN : 0) | (want_input ? POLLOUT : 0)), 0}}};
    // While the channel is full and no input waits, the terminal is not watched at all: a hang-up
    // would otherwise wake the thread over and over.
    const nfds_t count = want_output || want_input ? 2 : 1;
    if (::poll(watched.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents) {
      // One read resets the counter however many wakes were added; left unread, it would make each
      // later poll return at once.
      std::uint64_t wakes;
      [[maybe_unused]] const ssize_t ignored = ::read(wake_.get(), &wakes, sizeof wakes);
    }
    const short terminal = count == 2 ? watched[1].revents : 0;
    if (want_input && terminal) drain_input();
    // A hang-up or error also leads to a read, so output still held by the terminal is collected
    // until the read itself reports the end.
    if (want_output && (terminal & (POLLIN | POLLHUP | POLLERR)) && !read_output(buffer)) break;
  }
  {
    std::lock_guard lock(input_mutex_);
    // Set under the same lock that clears the queue, so a later write drops its rest instead of
    // queueing it for a thread that has finished.
    ended_ = true;
    input_.clear();
    input_written_ = 0;
  }
  channel_.end();
}

}  // namespace ormavel::pty
