#pragma once
// The application's link to ormaveld: the daemon (started on first use) and the binding of
// session ids to daemon keys, each bound session with its own connection.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/bridge.h"
#include "pty/daemon_hosted.h"
#include "pty/failure.h"
#include "pty-core/pty_process.h"
#include "pty/thread_group.h"

namespace ormavel::pty {

/// The application's side of ormaveld: starts the daemon when nobody answers, and keeps every
/// daemon-hosted session of this run, each on a connection of its own so that one session's
/// back-pressure holds up no other.
class DaemonLink {
 public:
  DaemonLink() = default;
  DaemonLink(const DaemonLink&) = delete;
  DaemonLink& operator=(const DaemonLink&) = delete;
  ~DaemonLink() { shut_down(); }

  /// Makes sure a daemon runs: connects, or starts ormaveld and waits for it; the connection is
  /// kept for the next attach. Events of daemon-hosted sessions go to their windows through
  /// `windows`, which must outlive the link (shut_down). After the daemon went away the next
  /// connect starts a new one.
  [[nodiscard]] Failure connect(host::EventSink& windows);
  /// The connection for a new session: the one connect kept, else a new one.
  [[nodiscard]] std::variant<OwnedFd, std::string> take_socket();
  [[nodiscard]] host::EventSink* windows() const { return windows_.load(); }

  /// Binds the id to the session's key and starts the session's threads. An earlier id bound to
  /// the key is dropped quietly: the daemon hands the shell to the new connection.
  [[nodiscard]] Failure start(const std::shared_ptr<HostedSession>& session);
  [[nodiscard]] std::shared_ptr<HostedSession> session_of(std::uint32_t id) const;
  [[nodiscard]] std::optional<std::uint32_t> id_of(const std::string& key) const;
  [[nodiscard]] std::optional<std::string> key_of(std::uint32_t id) const;
  /// Unbinds the id while it is still this session's.
  void unbind(const HostedSession& session);

  /// (session id, shell process id) of every daemon-hosted session whose shell is known.
  [[nodiscard]] std::vector<std::pair<std::uint32_t, std::uint32_t>> pids() const;
  void set_pid(std::uint32_t id, std::uint32_t pid);

  /// A close of the key is on its way to the daemon; closed() once the daemon has acted on it.
  void closing(const std::string& key);
  void closed(const std::string& key);
  /// Waits (up to `limit`) until no close of the key is on its way, so a new attach of the key
  /// never reaches the daemon before an earlier close does.
  void wait_closed(const std::string& key, std::chrono::milliseconds limit);

  /// The window has gone: its sessions leave quietly, so the daemon keeps their shells (reading
  /// their output into the replay) for a later attach instead of holding them for a page that
  /// will never read.
  void drop_window(std::string_view label);

  /// The page of window `label` has parsed `bytes` more of session `id`'s output: true when the
  /// id is a daemon-hosted session of that window.
  bool grant_output(std::string_view label, std::uint32_t id, std::uint64_t bytes);

  [[nodiscard]] bool stopping() const { return stopping_; }
  /// Stops every session's threads and joins them; no event is sent after it returns. The daemon
  /// and its sessions go on.
  void shut_down();

 private:
  std::mutex connect_mutex_;  // one connect at a time
  std::atomic<host::EventSink*> windows_{nullptr};
  std::atomic<bool> stopping_{false};
  ThreadGroup threads_;

  mutable std::mutex mutex_;  // guards what follows
  OwnedFd spare_;
  std::map<std::uint32_t, std::shared_ptr<HostedSession>> sessions_;
  std::map<std::string, std::uint32_t> id_by_key_;
  std::map<std::uint32_t, std::uint32_t> pid_by_id_;
  std::multiset<std::string> closing_;
  std::condition_variable closed_;
};

namespace daemon {

/// The process-wide link, set once at start-up. The session operations take the daemon road
/// only when it is set and knows the session's id.
class LinkCell {
 public:
  /// Keeps the first link given; a later one is dropped.
  void set(std::shared_ptr<DaemonLink> link);
  [[nodiscard]] DaemonLink* get() const { return raw_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::shared_ptr<DaemonLink> owned_;
  std::atomic<DaemonLink*> raw_{nullptr};
};

inline LinkCell LINK;

}  // namespace daemon
}  // namespace ormavel::pty
