/*
 * Keeps the tables that bind sessions to ids and keys, shared under mutex_ by callers and the
 * sessions' own threads. connect records the event sink and leaves a spare socket for take_socket;
 * it must come before start, which binds a session and launches its two threads. Connecting,
 * dropping and joining happen outside mutex_, since session threads call back into methods that
 * lock it.
 */
#include "pty/daemon_link.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "pty/daemon_launch.h"
#include "pty/daemon_socket.h"

namespace ormavel::pty {
namespace {

constexpr int kConnectTries = 50;
constexpr auto kConnectPause = std::chrono::milliseconds(50);
/// Connects to the daemon, starting it when nobody answers.
std::variant<OwnedFd, std::string> reach_daemon() {
  const auto path = daemon::own_daemon_socket();
  if (OwnedFd socket = daemon::connect_to_daemon(path)) return socket;
  const auto program = daemon::daemon_program();
  if (!program) return std::string("裏方の実行ファイルが見つかりません");
  if (const std::string failure = daemon::start_detached(*program); !failure.empty()) {
    return "裏方を起こせません: " + failure;
  }
  // Pauses before each try, as an attempt has just failed: 50 pauses of 50 ms give a new daemon at
  // least 2.5 s to begin listening.
  for (int tries = 0; tries < kConnectTries; ++tries) {
    std::this_thread::sleep_for(kConnectPause);
    if (OwnedFd socket = daemon::connect_to_daemon(path)) return socket;
  }
  return std::string("裏方につながりません");
}

}  // namespace

Failure DaemonLink::connect(host::EventSink& windows) {
  // Held through the whole attempt, so a second caller waits and then finds the spare instead of
  // starting another daemon.
  std::lock_guard connecting(connect_mutex_);
  if (stopping_) return std::string("裏方につながっていません");
  windows_ = &windows;
  {
    std::lock_guard lock(mutex_);
    if (spare_) return std::nullopt;
  }
  auto reached = reach_daemon();
  if (auto* failure = std::get_if<std::string>(&reached)) return std::move(*failure);
  std::lock_guard lock(mutex_);
  spare_ = std::move(std::get<OwnedFd>(reached));
  return std::nullopt;
}

std::variant<OwnedFd, std::string> DaemonLink::take_socket() {
  {
    std::lock_guard lock(mutex_);
    if (spare_) return std::move(spare_);
  }
  if (OwnedFd socket = daemon::connect_to_daemon(daemon::own_daemon_socket())) return socket;
  return std::string("裏方につながりません");
}

Failure DaemonLink::start(const std::shared_ptr<HostedSession>& session) {
  auto* windows = windows_.load();
  if (!windows) return std::string("裏方につながっていません");
  std::shared_ptr<HostedSession> earlier;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return std::string("裏方につながっていません");
    // A key has one id at a time: if K-1 was bound to 3 and now comes with 7, the entries of 3 go
    // before 7 takes the key.
    if (const auto it = id_by_key_.find(session->key()); it != id_by_key_.end()) {
      earlier = sessions_[it->second];
      sessions_.erase(it->second);
      pid_by_id_.erase(it->second);
    }
    id_by_key_[session->key()] = session->id();
    sessions_[session->id()] = session;
  }
  if (earlier) earlier->drop();
  try {
    threads_.start([session] { session->run_connection(); }, [session] { session->stop(); });
    threads_.start([session, windows] { session->run_pump(*windows); }, [session] { session->stop(); });
  } catch (const std::system_error& e) {
    // The connection thread may already be running, so the session is stopped before its new
    // entries are taken back.
    session->stop();
    unbind(*session);
    return "裏方につながりません: " + std::string(e.what());
  }
  return std::nullopt;
}

std::shared_ptr<HostedSession> DaemonLink::session_of(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second;
}

std::optional<std::uint32_t> DaemonLink::id_of(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = id_by_key_.find(key);
  return it == id_by_key_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> DaemonLink::key_of(std::uint32_t id) const {
  const auto session = session_of(id);
  return session ? std::optional(session->key()) : std::nullopt;
}

void DaemonLink::unbind(const HostedSession& session) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(session.id());
  // A session that ends late must not remove the entries of one bound after it.
  if (it == sessions_.end() || it->second.get() != &session) return;
  sessions_.erase(it);
  pid_by_id_.erase(session.id());
  if (const auto key = id_by_key_.find(session.key()); key != id_by_key_.end() && key->second == session.id()) {
    id_by_key_.erase(key);
  }
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> DaemonLink::pids() const {
  std::lock_guard lock(mutex_);
  return {pid_by_id_.begin(), pid_by_id_.end()};
}

void DaemonLink::set_pid(std::uint32_t id, std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  // An event that comes after the unbind must leave no pid behind; 0 means not reported.
  if (pid != 0 && sessions_.contains(id)) pid_by_id_[id] = pid;
}

void DaemonLink::closing(const std::string& key) {
  std::lock_guard lock(mutex_);
  closing_.insert(key);
}

void DaemonLink::closed(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    // Erases a single entry: with two closes of one key under way, the first to finish leaves one,
    // and wait_closed goes on waiting.
    if (const auto it = closing_.find(key); it != closing_.end()) closing_.erase(it);
  }
  closed_.notify_all();
}

void DaemonLink::wait_closed(const std::string& key, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  closed_.wait_for(lock, limit, [&] { return !closing_.contains(key); });
}

void DaemonLink::drop_window(std::string_view label) {
  std::vector<std::shared_ptr<HostedSession>> dropped;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, session] : sessions_) {
      if (session->label() == label) dropped.push_back(session);
    }
  }
  // unbind locks mutex_ itself, so the sessions are gathered first and handled after its release.
  for (const auto& session : dropped) {
    unbind(*session);
    session->drop();
  }
}

bool DaemonLink::grant_output(std::string_view label, std::uint32_t id, std::uint64_t bytes) {
  const auto session = session_of(id);
  if (!session || session->label() != label) return false;
  session->grant(bytes);
  return true;
}

void DaemonLink::shut_down() {
  stopping_ = true;
  // Joined before mutex_ is taken, because ending threads may still need it for unbind and closed.
  threads_.stop_and_join();
  std::lock_guard lock(mutex_);
  sessions_.clear();
  id_by_key_.clear();
  pid_by_id_.clear();
  spare_.reset();
}

namespace daemon {

void LinkCell::set(std::shared_ptr<DaemonLink> link) {
  std::lock_guard lock(mutex_);
  if (owned_ || !link) return;
  owned_ = std::move(link);
  // owned_ is never replaced, so the raw pointer stays valid as long as the cell; the release
  // pairs with the acquire in get.
  raw_.store(owned_.get(), std::memory_order_release);
}

}  // namespace daemon
}  // namespace ormavel::pty
