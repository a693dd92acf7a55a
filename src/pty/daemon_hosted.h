#pragma once
// One daemon-hosted session in the application: its own connection to the daemon, the output
// read from it on the way to the page that spawned it, that page's credit, and how it ended.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/bridge.h"
#include "pty/daemon_connection.h"
#include "pty/output_channel.h"
#include "pty/output_credit.h"
#include "pty/session_log.h"

namespace ormavel::pty {

class DaemonLink;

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

/// Read from the daemon but not yet batched, past which the connection is left unread: the
/// daemon's queue for it fills and the daemon stops reading this one shell.
inline constexpr std::size_t kHostedOutputLimit = 1u << 20;

class HostedSession {
 public:
  HostedSession(DaemonLink& link, std::uint32_t id, std::string key, std::string label, std::string page,
                std::shared_ptr<daemon::DaemonConnection> connection, std::shared_ptr<SessionLog> log = nullptr);

  [[nodiscard]] std::uint32_t id() const { return id_; }
  [[nodiscard]] const std::string& key() const { return key_; }
  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] DaemonLink& link() const { return link_; }
  /// Null when the session keeps no log.
  [[nodiscard]] const std::shared_ptr<SessionLog>& log() const { return log_; }

  /// The attach's answer; taken once.
  [[nodiscard]] std::future<AttachOutcome> answer() { return answer_.get_future(); }
  /// The caller of the attach stops waiting: true when no answer has come, so none will be waited for.
  [[nodiscard]] bool abandon();

  // From the connection's thread (daemon_events).
  /// The first answer on the connection settles the attach; later ones are not answers.
  void answered(AttachOutcome outcome);
  void output(std::vector<std::uint8_t> bytes);
  /// The shell has gone: the session ends after its last output.
  void exited();

  // From the session operations.
  [[nodiscard]] Failure send(const daemon_core::Request& request) { return connection_->send(request); }
  /// Asks the daemon to end the shell, then leaves once the daemon has acted on it; nothing more
  /// reaches the page.
  void close();
  /// Another id has taken the session over, or it was refused: leaves at once, quietly.
  void drop();
  /// The page has parsed this many more bytes.
  void grant(std::uint64_t bytes);

  // Threads.
  /// Runs the connection; at its end the session's output ends too.
  void run_connection();
  /// Batches the output to the page as its credit allows, then tells it a loud end.
  void run_pump(host::EventSink& windows);
  /// Ends both threads for good (shut-down).
  void stop();

 private:
  enum class Ending { none, quiet, loud };
  /// The first way of ending wins.
  Ending end(Ending how);

  DaemonLink& link_;
  const std::uint32_t id_;
  const std::string key_;
  const std::string label_;
  const std::string page_;  ///< the page instance that attached; "" for every page of the window
  const std::shared_ptr<daemon::DaemonConnection> connection_;
  OutputChannel channel_;
  OutputCredit credit_;
  const std::shared_ptr<SessionLog> log_;

  std::mutex mutex_;  // guards what follows
  std::promise<AttachOutcome> answer_;
  bool answered_ = false;
  bool abandoned_ = false;
  bool closing_ = false;  ///< a close is on its way to the daemon
  bool connection_over_ = false;
  Ending ending_ = Ending::none;
};

}  // namespace ormavel::pty
