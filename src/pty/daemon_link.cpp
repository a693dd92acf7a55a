#include "pty/daemon_link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "daemon-core/line_codec.h"
#include "daemon-core/line_splitter.h"
#include "daemon-core/socket_path.h"
#include "pty/daemon_events.h"
#include "pty/daemon_launch.h"
#include "pty/daemon_socket.h"
#include "pty/pty_events.h"

namespace ormavel::pty {
namespace core = daemon_core;
namespace {

constexpr int kConnectTries = 50;
constexpr auto kConnectPause = std::chrono::milliseconds(50);
constexpr std::string_view kConnectionLost = "裏方との道が切れました";

/// Writes the whole line; 0 or the errno of the failed write.
int write_whole(int socket, std::string_view line) {
  while (!line.empty()) {
    const ssize_t sent = ::send(socket, line.data(), line.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    line.remove_prefix(static_cast<std::size_t>(sent));
  }
  return 0;
}

/// Connects to the daemon, starting it when nobody answers.
std::variant<OwnedFd, std::string> reach_daemon() {
  const auto path = core::socket_path(core::runtime_folder(), ::getuid());
  if (OwnedFd socket = daemon::connect_to_daemon(path)) return socket;
  const auto program = daemon::daemon_program();
  if (!program) return std::string("裏方の実行ファイルが見つかりません");
  if (const std::string failure = daemon::start_detached(*program); !failure.empty()) {
    return "裏方を起こせません: " + failure;
  }
  for (int tries = 0; tries < kConnectTries; ++tries) {
    std::this_thread::sleep_for(kConnectPause);
    if (OwnedFd socket = daemon::connect_to_daemon(path)) return socket;
  }
  return std::string("裏方につながりません");
}

}  // namespace

Failure DaemonLink::connect(host::EventSink& windows) {
  std::lock_guard connecting(connect_mutex_);
  {
    std::lock_guard lock(stream_mutex_);
    if (stream_) return std::nullopt;
  }
  if (stopping_) return std::string("裏方につながっていません");
  auto reached = reach_daemon();
  if (auto* failure = std::get_if<std::string>(&reached)) return std::move(*failure);
  auto connection = std::make_shared<Connection>(Connection{std::move(std::get<OwnedFd>(reached))});
  OwnedFd reading(::fcntl(connection->socket.get(), F_DUPFD_CLOEXEC, 0));
  if (!reading) return "道を複製できません: " + std::string(std::strerror(errno));

  if (reader_.joinable()) reader_.join();  // the reader of a connection that has ended
  windows_ = &windows;
  {
    std::lock_guard lock(stream_mutex_);
    stream_ = connection;
  }
  try {
    reader_ = std::thread(&DaemonLink::read_events, this, connection, std::move(reading));
  } catch (const std::system_error& e) {
    std::lock_guard lock(stream_mutex_);
    stream_.reset();
    return "裏方につながりません: " + std::string(e.what());
  }
  return send(core::request::Hello{core::kProtocolVersion});
}

Failure DaemonLink::send(const core::Request& request) { return write_line(request, nullptr); }

Failure DaemonLink::send_attach(const core::request::Attach& request, const std::shared_ptr<PendingAttach>& pending) {
  return write_line(request, pending);
}

Failure DaemonLink::write_line(const core::Request& request, const std::shared_ptr<PendingAttach>& pending) {
  const auto line = core::encode_line(request);
  if (!line.ok()) return line.error();
  // Held for the whole write, so lines of different threads never mix.
  std::lock_guard lock(stream_mutex_);
  if (!stream_) return std::string("裏方につながっていません");
  if (pending) {
    // Queued before the line goes out: the answer may come before the write returns.
    std::lock_guard waiting(waiters_mutex_);
    waiters_.push_back(pending);
  }
  if (const int error = write_whole(stream_->socket.get(), line.value())) {
    if (pending) {
      std::lock_guard waiting(waiters_mutex_);
      std::erase(waiters_, pending);
    }
    return "裏方へ送れません: " + std::string(std::strerror(error));
  }
  return std::nullopt;
}

std::optional<std::uint32_t> DaemonLink::id_of(const std::string& key) const {
  std::lock_guard lock(id_by_key_mutex_);
  const auto it = id_by_key_.find(key);
  return it == id_by_key_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> DaemonLink::key_of(std::uint32_t id) const {
  std::lock_guard lock(key_by_id_mutex_);
  const auto it = key_by_id_.find(id);
  return it == key_by_id_.end() ? std::nullopt : std::optional(it->second.key);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> DaemonLink::pids() const {
  std::lock_guard lock(pid_by_id_mutex_);
  return {pid_by_id_.begin(), pid_by_id_.end()};
}

void DaemonLink::set_pid(std::uint32_t id, std::uint32_t pid) {
  if (pid == 0) return;
  std::lock_guard lock(pid_by_id_mutex_);
  pid_by_id_[id] = pid;
}

void DaemonLink::bind(std::uint32_t id, const std::string& key) {
  {
    std::lock_guard lock(id_by_key_mutex_);
    id_by_key_[key] = id;
  }
  std::lock_guard lock(key_by_id_mutex_);
  key_by_id_[id] = Binding{key, std::nullopt};
}

void DaemonLink::unbind(std::uint32_t id) {
  {
    std::lock_guard lock(key_by_id_mutex_);
    if (auto node = key_by_id_.extract(id)) {
      // A key that a newer id has taken over stays with that id.
      std::lock_guard keys(id_by_key_mutex_);
      if (const auto it = id_by_key_.find(node.mapped().key); it != id_by_key_.end() && it->second == id) {
        id_by_key_.erase(it);
      }
    }
  }
  std::lock_guard lock(pid_by_id_mutex_);
  pid_by_id_.erase(id);
}

std::shared_ptr<PendingAttach> DaemonLink::take_pending(const std::string& key) {
  std::lock_guard lock(waiters_mutex_);
  const auto it = std::find_if(waiters_.begin(), waiters_.end(),
                               [&](const auto& pending) { return key.empty() || pending->key == key; });
  if (it == waiters_.end()) return nullptr;
  auto pending = *it;
  waiters_.erase(it);
  return pending;
}

bool DaemonLink::abandon(const std::shared_ptr<PendingAttach>& pending) {
  std::lock_guard lock(waiters_mutex_);
  if (std::find(waiters_.begin(), waiters_.end(), pending) == waiters_.end()) return false;
  pending->abandoned = true;
  return true;
}

bool DaemonLink::set_instance(std::uint32_t id, const std::string& key, std::uint64_t instance) {
  std::lock_guard lock(key_by_id_mutex_);
  const auto it = key_by_id_.find(id);
  if (it == key_by_id_.end() || it->second.key != key) return false;
  it->second.instance = instance;
  return true;
}

bool DaemonLink::is_instance(std::uint32_t id, std::uint64_t instance) const {
  std::lock_guard lock(key_by_id_mutex_);
  const auto it = key_by_id_.find(id);
  return it != key_by_id_.end() && it->second.instance == instance;
}

void DaemonLink::read_events(std::shared_ptr<Connection> connection, OwnedFd reading) {
  core::LineSplitter splitter;
  std::string line;
  char buffer[core::kReadBufferSize];
  for (bool reading_on = true; reading_on && !stopping_;) {
    const ssize_t got = ::read(reading.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    const bool at_end = got <= 0;
    if (!at_end) splitter.feed({buffer, static_cast<std::size_t>(got)});
    auto status = core::LineSplitter::Status::need_more;
    while (!stopping_ &&
           (status = at_end ? splitter.finish(line) : splitter.next(line)) == core::LineSplitter::Status::line) {
      // A line that is not an event is dropped; the next one may be.
      if (auto event = core::decode_line<core::Event>(line); event.ok()) daemon::forward(*this, event.value());
    }
    reading_on = !at_end && status != core::LineSplitter::Status::not_utf8;
  }
  reading.reset();
  connection_ended(connection);
}

void DaemonLink::connection_ended(const std::shared_ptr<Connection>& connection) {
  std::deque<std::shared_ptr<PendingAttach>> waiting;
  std::map<std::uint32_t, Binding> bound;
  {
    // Under the stream lock no attach can bind and send meanwhile: one that comes later finds
    // the link unconnected and fails.
    std::lock_guard lock(stream_mutex_);
    if (stream_ != connection) return;
    stream_.reset();
    {
      std::lock_guard waiters(waiters_mutex_);
      waiting.swap(waiters_);
    }
    std::lock_guard ids(key_by_id_mutex_);
    bound.swap(key_by_id_);
    std::lock_guard keys(id_by_key_mutex_);
    id_by_key_.clear();
    std::lock_guard pids(pid_by_id_mutex_);
    pid_by_id_.clear();
  }
  for (const auto& pending : waiting) pending->answer.set_value(std::string(kConnectionLost));
  if (stopping_) return;
  if (auto* windows = windows_.load()) {
    for (const auto& [id, binding] : bound) windows->emit_all(kExitEvent, exit_payload(id));
  }
}

void DaemonLink::shut_down() {
  stopping_ = true;
  {
    std::lock_guard lock(stream_mutex_);
    if (stream_) ::shutdown(stream_->socket.get(), SHUT_RDWR);
  }
  std::lock_guard connecting(connect_mutex_);
  if (reader_.joinable()) reader_.join();
}

namespace daemon {

void LinkCell::set(std::shared_ptr<DaemonLink> link) {
  std::lock_guard lock(mutex_);
  if (owned_ || !link) return;
  owned_ = std::move(link);
  raw_.store(owned_.get(), std::memory_order_release);
}

}  // namespace daemon
}  // namespace ormavel::pty
