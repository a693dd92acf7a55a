/*
 * Runs one shell's terminal on a detached thread that polls the terminal and a waker, while other
 * threads queue input or set flags under the mutex and wake it. Input gathers until the terminal
 * accepts it. Output goes into the replay ring and to the current receiver, whose lack of room
 * pauses the reading. When the output ends or a close is asked for, the thread runs the end
 * callback, queues "exited", reaps the shell and only then reports itself finished.
 */
#include "daemon/session.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "codec/base64.h"
#include "daemon-core/line_codec.h"

namespace ormaveld {
namespace {

namespace core = ormavel::daemon_core;
using ormavel::pty::ReadResult;

constexpr std::size_t kReadSize = 8192;

std::uint64_t seconds_since_epoch() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return now.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace

Session::Session(std::string key, ormavel::pty::PtyProcess process, std::string cwd, std::uint64_t instance,
                 std::shared_ptr<Waker> waker)
    : key_(std::move(key)),
      process_(std::move(process)),
      cwd_(std::move(cwd)),
      started_at_(seconds_since_epoch()),
      instance_(instance),
      waker_(std::move(waker)) {}

std::string Session::start(const std::shared_ptr<OutputQueue>& receiver, OnEnd on_end) {
  // Holding the lock keeps the new thread's first output behind the "attached" answer.
  std::lock_guard lock(mutex_);
  try {
    // The thread holds its own reference, so the session outlives its removal from the host's
    // table for as long as the thread runs.
    std::thread([self = shared_from_this(), on_end = std::move(on_end)] { self->run(on_end); }).detach();
  } catch (const std::system_error& e) {
    return e.code().message();
  }
  push_attached(receiver, false);
  receiver_ = receiver;
  return {};
}

bool Session::take_over(const std::shared_ptr<OutputQueue>& receiver, std::uint16_t cols, std::uint16_t rows) {
  resize(cols, rows);
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    push_attached(receiver, true);
    receiver_ = receiver;
  }
  waker_->wake();  // the thread may be waiting for room in the previous receiver
  return true;
}

void Session::write(std::vector<std::uint8_t> bytes) {
  if (bytes.empty()) return;
  {
    std::unique_lock lock(mutex_);
    // The bound is tested against what is already queued, not against the new bytes: with 1048575
    // bytes unsent, a write of 8192 still goes in whole.
    input_taken_.wait(lock, [&] { return closing_ || ended_ || input_.size() - input_sent_ < kInputQueueBytes; });
    if (closing_ || ended_) return;
    input_.insert(input_.end(), bytes.begin(), bytes.end());
  }
  waker_->wake();
}

void Session::resize(std::uint16_t cols, std::uint16_t rows) const {
  [[maybe_unused]] const int ignored = process_.resize(cols, rows);
}

// Two kinds of waiting have to be ended: a writer blocked on a full input queue, and the session's
// thread asleep in poll.
void Session::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  input_taken_.notify_all();
  waker_->wake();
}

void Session::wait_finished() {
  std::unique_lock lock(mutex_);
  finished_changed_.wait(lock, [&] { return finished_; });
}

core::SessionInfo Session::info() const {
  return {key_, cwd_, started_at_, static_cast<std::uint32_t>(process_.pid() > 0 ? process_.pid() : 0)};
}

// The callback comes before finish so that the host has dropped this session by the time a client
// can see "exited"; an attach sent in reply then starts a new shell.
void Session::run(OnEnd on_end) {
  pump();
  on_end(shared_from_this());
  finish();
}

void Session::pump() {
  std::uint8_t buffer[kReadSize];
  const auto read_and_deliver = [&] {
    const ReadResult got = process_.read(buffer);
    if (got.kind == ReadResult::Kind::data) deliver({buffer, got.size});
    return got.kind;
  };
  for (;;) {
    bool want_read = false;
    bool want_write = false;
    bool closing = false;
    {
      std::lock_guard lock(mutex_);
      closing = closing_;
      want_write = input_sent_ < input_.size();
      // A receiver without room stops the reading, and so the shell: nothing is dropped.
      want_read = !receiver_ || receiver_->has_room_or_wake(waker_);
    }
    // What the terminal still holds after the shell is ended is delivered without asking for room,
    // so it goes ahead of "exited".
    if (closing) {
      process_.terminate();
      while (read_and_deliver() == ReadResult::Kind::data) {
      }
      return;
    }
    const short events = static_cast<short>((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
    // poll skips a negative descriptor. With the real one and no events asked for, it would still
    // report a hang-up at once, and the loop would spin until the receiver had room.
    pollfd fds[2] = {{waker_->fd(), POLLIN, 0}, {events ? process_.master_fd() : -1, events, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Clearing comes before the next turn looks at the state. A wake after this point makes the
    // descriptor readable again, and whatever an earlier wake announced is seen on that turn.
    if (fds[0].revents) waker_->clear();
    const short ready = fds[1].revents;
    if (ready & POLLOUT) {
      std::lock_guard lock(mutex_);
      const ssize_t wrote =
          process_.write_some({input_.data() + input_sent_, input_.size() - input_sent_});
      if (wrote > 0) input_sent_ += static_cast<std::size_t>(wrote);
      // A full terminal (EAGAIN) keeps the queue for a later turn; another failure drops it. Sent
      // bytes are cut off only once they make up half: of 100 bytes, 30 sent stay in place, while
      // 60 sent are erased and the other 40 move to the front.
      if ((wrote < 0 && errno != EAGAIN) || input_sent_ == input_.size()) {
        input_.clear();
        input_sent_ = 0;
      } else if (input_sent_ >= input_.size() / 2) {
        // Writes may keep the queue from ever emptying: drop what is sent before it piles up.
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(input_sent_));
        input_sent_ = 0;
      }
      input_taken_.notify_all();
    }
    if (want_read && (ready & (POLLIN | POLLHUP | POLLERR))) {
      const ReadResult::Kind kind = read_and_deliver();
      if (kind == ReadResult::Kind::end || kind == ReadResult::Kind::error) return;
    } else if (ready & (POLLHUP | POLLERR)) {
      // Nobody will read the input any more; stop offering it, read the rest when there is room.
      std::lock_guard lock(mutex_);
      input_.clear();
      input_sent_ = 0;
      input_taken_.notify_all();
    }
  }
}

// The ring gets the bytes even when nobody is attached. A refused push means the connection is
// closing or gone; letting go of the receiver then lets pump read on without waiting for room.
void Session::deliver(std::span<const std::uint8_t> bytes) {
  const auto line = core::encode_line(core::Event(core::event::Output{key_, ormavel::codec::base64_encode(bytes)}));
  std::lock_guard lock(mutex_);
  replay_.append(bytes);
  if (receiver_ && line.ok() && !receiver_->push(line.value())) receiver_.reset();
}

void Session::push_attached(const std::shared_ptr<OutputQueue>& receiver, bool resumed) {
  const std::string replay = resumed ? ormavel::codec::base64_encode(replay_.copy()) : std::string();
  const auto pid = static_cast<std::uint32_t>(process_.pid() > 0 ? process_.pid() : 0);
  const auto line =
      core::encode_line(core::Event(core::event::Attached{key_, resumed, replay, cwd_, pid, instance_}));
  if (line.ok()) receiver->push(line.value());
}

// Setting ended_ and moving the receiver out is one locked step. A take_over that comes before it
// has its receiver told "exited"; one that comes after it returns false.
void Session::finish() {
  std::shared_ptr<OutputQueue> receiver;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    receiver = std::move(receiver_);
    input_.clear();
  }
  input_taken_.notify_all();
  const auto line = core::encode_line(core::Event(core::event::Exited{key_, instance_}));
  if (receiver && line.ok()) receiver->push(line.value());
  process_.terminate();  // reaps; signals only a shell that is still running
  std::lock_guard lock(mutex_);
  finished_ = true;
  finished_changed_.notify_all();
}

}  // namespace ormaveld
