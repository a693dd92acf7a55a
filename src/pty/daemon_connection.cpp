/*
 * Carries requests to the daemon and its events back over one non-blocking socket. One thread sits
 * in run, which polls the socket together with an eventfd; other threads only change state under
 * the mutex and wake it. send appends encoded lines to a queue that run writes out, while incoming
 * bytes are split into lines and handed to on_event on run's thread. finish lets the queue drain
 * before closing the sending side, whereas stop leaves the loop without waiting for it.
 */
#include "pty/daemon_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "daemon-core/line_codec.h"
#include "daemon-core/line_splitter.h"

namespace ormavel::pty::daemon {
namespace core = daemon_core;

// Takes an output event apart without a JSON parser:
// {"type":"output","key":"k1","dataBase64":"aGk="} gives key k1 and data aGk=. It accepts this
// exact spelling only; for any other it returns nothing, and read_events gives the line to the
// full decoder.
std::optional<core::event::Output> written_output(std::string_view line) {
  constexpr std::string_view head = R"({"type":"output","key":")", middle = R"(","dataBase64":")", tail = R"("})";
  // The size check matters where head and tail would share a quote, as in
  // {"type":"output","key":"}: the subtraction below would wrap.
  if (!line.starts_with(head) || !line.ends_with(tail) || line.size() < head.size() + tail.size()) return std::nullopt;
  line = line.substr(head.size(), line.size() - head.size() - tail.size());
  const std::size_t split = line.find(middle);
  if (split == std::string_view::npos) return std::nullopt;
  const std::string_view key = line.substr(0, split), data = line.substr(split + middle.size());
  // Without an escape, or a quote that would end the text early, the texts are what they say.
  if (key.find_first_of("\"\\") != std::string_view::npos || data.find_first_of("\"\\") != std::string_view::npos) {
    return std::nullopt;
  }
  return core::event::Output{std::string(key), std::string(data)};
}

std::shared_ptr<DaemonConnection> DaemonConnection::open(OwnedFd socket, std::string& error) {
  // Non-blocking, so neither signalling nor clearing it can hold up a thread.
  OwnedFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  const int flags = ::fcntl(socket.get(), F_GETFL);
  if (!wake || flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::shared_ptr<DaemonConnection>(new DaemonConnection(std::move(socket), std::move(wake)));
}

void DaemonConnection::wake() const {
  const std::uint64_t one = 1;
  // Adds to the eventfd's counter, so several wakes before the next poll merge into one. A write
  // fails for a full counter, and then the descriptor is readable anyway.
  [[maybe_unused]] const ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
}

// Success means queued, not sent. A line is taken whole or not at all, so the daemon's stream is
// not cut by a refusal.
Failure DaemonConnection::send(const core::Request& request) {
  const auto line = core::encode_line(request);
  if (!line.ok()) return line.error();
  {
    std::lock_guard lock(mutex_);
    if (over_ || finishing_) return std::string(kConnectionLost);
    // The bound covers unsent bytes only. Once exceeded it stays so: later sends are refused even
    // if their line would fit.
    if (over_bound_ || queued_.size() - written_ + line.value().size() > kWriteQueueBytes) {
      over_bound_ = true;
      wake();
      return std::string(kDaemonStalled);
    }
    // The stall clock starts anew only when nothing was waiting. Restarting it on each send would
    // let a busy sender hide a daemon that has stopped reading.
    if (written_ == queued_.size()) progress_ = Clock::now();
    queued_ += line.value();
  }
  wake();
  return std::nullopt;
}

void DaemonConnection::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    progress_ = Clock::now();  // from here the daemon has kStallLimit to hang up
  }
  wake();
}

void DaemonConnection::stop() {
  stop_ = true;
  wake();
}

// Returns true when the queue is empty or the socket full, false when the connection failed. A
// partial send only advances written_: with 4 of 10 bytes gone, the next call goes on at offset 4.
bool DaemonConnection::write_queued() {
  std::lock_guard lock(mutex_);
  while (written_ < queued_.size()) {
    const ssize_t sent =
        ::send(socket_.get(), queued_.data() + written_, queued_.size() - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return errno == EAGAIN;
    written_ += static_cast<std::size_t>(sent);
    progress_ = Clock::now();
  }
  queued_.clear();
  written_ = 0;
  return true;
}

// Returns how the connection ended, or nothing while it goes on. may_read is asked between reads,
// not between lines, so the receiver must be able to take all events of one buffer after it said
// yes.
std::optional<DaemonConnection::End> DaemonConnection::read_events(core::LineSplitter& splitter,
                                                                    const OnEvent& on_event,
                                                                    const std::function<bool()>& may_read) {
  std::array<char, core::kReadBufferSize> buffer;
  std::string line;
  // Reads until the socket is empty or the receiver full, sparing a poll per read.
  do {
    const ssize_t got = ::read(socket_.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return std::nullopt;
    // End of stream and a read error both pass through the splitter's finish, so what it still
    // holds is delivered before the end is reported.
    const bool at_end = got <= 0;
    if (!at_end) splitter.feed({buffer.data(), static_cast<std::size_t>(got)});
    using Status = core::LineSplitter::Status;
    auto status = Status::need_more;
    while (!stop_ && (status = at_end ? splitter.finish(line) : splitter.next(line)) == Status::line) {
      if (auto output = written_output(line)) {
        on_event(std::move(*output));
        continue;
      }
      // A line that is not an event is dropped; the next one may be.
      if (auto event = core::decode_line<core::Event>(line); event.ok()) on_event(event.value());
    }
    if (at_end) return got == 0 ? End::hung_up : End::failed;
    if (status != Status::need_more) return End::failed;
  } while (!stop_ && may_read());
  return std::nullopt;
}

DaemonConnection::End DaemonConnection::run(const OnEvent& on_event, const std::function<bool()>& may_read,
                                            const std::function<bool()>& still_serving) {
  // Lives as long as the loop, since a line may arrive in pieces over several reads.
  core::LineSplitter splitter;
  bool half_closed = false;
  // Sets over_ under the lock, so a send from then on gets kConnectionLost instead of queueing
  // bytes that would never leave.
  const auto end = [&](End how) {
    std::lock_guard lock(mutex_);
    over_ = true;
    queued_.clear();
    written_ = 0;
    ::shutdown(socket_.get(), SHUT_RDWR);
    return how;
  };
  while (!stop_) {
    bool want_write;
    bool closing;
    Clock::time_point deadline = Clock::time_point::max();
    {
      std::lock_guard lock(mutex_);
      if (over_bound_) return end(End::stalled);
      want_write = written_ < queued_.size();
      closing = finishing_;
      // Only with the queue empty, as nothing can be sent after SHUT_WR. Reading goes on, so the
      // daemon's last events still arrive before it hangs up.
      if (!want_write && finishing_ && !half_closed) {
        ::shutdown(socket_.get(), SHUT_WR);
        half_closed = true;
      }
      // With nothing to write and no hang-up awaited there is no deadline: a silent daemon is not
      // a stalled one.
      if (want_write || half_closed) deadline = progress_ + kStallLimit;
    }
    // Asked without the lock. After a no, input is left in the socket, and the question comes up
    // again only when poll returns, for instance through wake_.
    const bool want_read = may_read();
    const short events = static_cast<short>((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
    std::array<pollfd, 2> watched{{{wake_.get(), POLLIN, 0}, {socket_.get(), events, 0}}};
    // Watching nothing on the socket leaves it out: a hang-up would otherwise wake the thread over and over.
    const nfds_t count = events ? 2 : 1;
    const auto now = Clock::now();
    if (now >= deadline) {
      // A close still waits for the daemon only as long as ever: the pane is gone.
      if (closing || !still_serving()) return end(End::stalled);
      // The daemon is late but still serving, so it gets another full kStallLimit.
      std::lock_guard lock(mutex_);
      progress_ = Clock::now();
      continue;
    }
    const int timeout = deadline == Clock::time_point::max()
                            ? -1
                            : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    // The timeout is rounded up: 0.4 ms left becomes 1, where 0 would make the loop spin until the
    // deadline.
    if (::poll(watched.data(), count, timeout) < 0) {
      if (errno == EINTR) continue;
      return end(End::failed);
    }
    if (watched[0].revents) {
      std::uint64_t wakes;
      // Resets the counter to 0; otherwise poll would return at once from now on. One read is
      // enough, as the next round looks at all the state again.
      [[maybe_unused]] const ssize_t ignored = ::read(wake_.get(), &wakes, sizeof wakes);
    }
    const short socket = count == 2 ? watched[1].revents : 0;
    if (want_write && socket && !write_queued()) return end(End::failed);
    // A hang-up is read as well, because events may still lie in the socket ahead of the end of
    // stream.
    if (want_read && (socket & (POLLIN | POLLHUP | POLLERR))) {
      if (const auto over = read_events(splitter, on_event, may_read)) return end(*over);
    }
  }
  return end(End::stopped);
}

}  // namespace ormavel::pty::daemon
