#pragma once
// The application's one link to ormaveld: the connection (started on first use), the binding of
// session ids to daemon keys, and the attaches waiting for their answers.
#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "daemon-core/messages.h"
#include "host/bridge.h"
#include "pty/failure.h"
#include "pty/pty_process.h"

namespace ormavel::pty {

/// The daemon's answer to an attach.
struct Attached {
  std::string replay;     ///< base64 of the kept output, as the daemon sent it
  std::uint32_t pid = 0;  ///< the shell's process id; 0 when not reported
  bool resumed = false;
  bool operator==(const Attached&) const = default;
};

/// The daemon's own answer that it cannot start the session.
struct Refused {
  std::string message;
  bool operator==(const Refused&) const = default;
};

/// What an attach comes to: the daemon's "attached", its refusal, or why the link could not ask.
using AttachOutcome = std::variant<Attached, Refused, std::string>;

/// One attach that has been sent and not yet answered; answers come in the order of the requests.
struct PendingAttach {
  std::string key;
  std::uint32_t id = 0;
  std::promise<AttachOutcome> answer;
  bool abandoned = false;  ///< the caller stopped waiting; guarded by the link's waiters lock
};

class DaemonLink {
 public:
  DaemonLink() = default;
  DaemonLink(const DaemonLink&) = delete;
  DaemonLink& operator=(const DaemonLink&) = delete;
  ~DaemonLink() { shut_down(); }

  /// Makes sure a daemon runs and the link is open: connects, or starts ormaveld and waits for it.
  /// Events of daemon-hosted sessions go to every window of `windows`, which must outlive the link
  /// (shut_down). Connecting again after the daemon went away starts a new one.
  [[nodiscard]] Failure connect(host::EventSink& windows);
  [[nodiscard]] Failure send(const daemon_core::Request& request);
  /// Sends an attach and queues its pending answer in the same step, so the queue keeps the order of the wire.
  [[nodiscard]] Failure send_attach(const daemon_core::request::Attach& request,
                                    const std::shared_ptr<PendingAttach>& pending);

  [[nodiscard]] std::optional<std::uint32_t> id_of(const std::string& key) const;
  [[nodiscard]] std::optional<std::string> key_of(std::uint32_t id) const;
  /// (session id, shell process id) of every daemon-hosted session whose shell is known.
  [[nodiscard]] std::vector<std::pair<std::uint32_t, std::uint32_t>> pids() const;
  void set_pid(std::uint32_t id, std::uint32_t pid);
  void bind(std::uint32_t id, const std::string& key);
  void unbind(std::uint32_t id);

  /// Takes out the oldest pending attach for the key (any key when empty), or nothing.
  [[nodiscard]] std::shared_ptr<PendingAttach> take_pending(const std::string& key);
  /// The caller of an attach stops waiting: true when its answer has not come, so it never will be
  /// waited for; false when it has just come.
  [[nodiscard]] bool abandon(const std::shared_ptr<PendingAttach>& pending);

  /// Which daemon session an id is bound to: the daemon numbers each session it starts, so the
  /// late "exited" of an earlier session under the same key is told apart. False when the id is no
  /// longer bound to that key.
  bool set_instance(std::uint32_t id, const std::string& key, std::uint64_t instance);
  [[nodiscard]] bool is_instance(std::uint32_t id, std::uint64_t instance) const;

  [[nodiscard]] host::EventSink* windows() const { return windows_.load(); }

  /// Stops the reader; no event is sent after it returns. The daemon and its sessions go on.
  void shut_down();

 private:
  struct Binding {
    std::string key;
    std::optional<std::uint64_t> instance;  ///< known once "attached" came
  };
  /// The writing end of one connection; the reader holds its own copy of the socket.
  struct Connection {
    OwnedFd socket;
  };

  [[nodiscard]] Failure write_line(const daemon_core::Request& request, const std::shared_ptr<PendingAttach>& pending);
  void read_events(std::shared_ptr<Connection> connection, OwnedFd reading);
  /// The daemon has gone: the link becomes unconnected, waiting attaches fail and every bound
  /// session is reported ended.
  void connection_ended(const std::shared_ptr<Connection>& connection);

  std::mutex connect_mutex_;  // one connect at a time; also guards reader_
  std::thread reader_;
  std::atomic<host::EventSink*> windows_{nullptr};
  std::atomic<bool> stopping_{false};

  // Lock order where two are held: stream_, waiters_, key_by_id_, id_by_key_, pid_by_id_.
  mutable std::mutex stream_mutex_;
  std::shared_ptr<Connection> stream_;
  mutable std::mutex id_by_key_mutex_;
  std::map<std::string, std::uint32_t> id_by_key_;
  mutable std::mutex key_by_id_mutex_;
  std::map<std::uint32_t, Binding> key_by_id_;
  mutable std::mutex pid_by_id_mutex_;
  std::map<std::uint32_t, std::uint32_t> pid_by_id_;
  mutable std::mutex waiters_mutex_;
  std::deque<std::shared_ptr<PendingAttach>> waiters_;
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
