#pragma once
// Remote access as the program runs it: start, stop and re-pair a run (no transport is opened
// here; transports hand their phones to serve_peer), and the one place events leave from.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "host/bridge.h"
#include "platform/credential_store.h"
#include "pty/pty_manager.h"
#include "pty/thread_group.h"
#include "remote/identity.h"
#include "remote/lan_server.h"
#include "remote/peer_link.h"
#include "remote/remote_app.h"
#include "remote/tls_identity.h"

namespace ormavel::remote {

class RemoteService {
 public:
  /// store is null when the desktop has no Secret Service at all: every run then pairs afresh.
  /// Unset parts of app are filled in: events through set_events, tasks on threads of the service.
  RemoteService(RemoteApp app, std::shared_ptr<platform::CredentialStore> store);
  ~RemoteService() { shut_down(); }

  [[nodiscard]] RemoteApp& app() { return app_; }
  [[nodiscard]] RemoteHub& hub() { return *app_.hub; }

  /// The windows that events go to; until set, events are dropped.
  void set_events(host::EventSink* events) { events_ = events; }
  void emit(std::string_view event, const nlohmann::json& payload);

  /// Brings a run up with the stored identity; the running run's info when one runs. Blocks on the
  /// credential store: never on the main thread.
  [[nodiscard]] std::variant<RemoteInfo, std::string> start();
  /// Ends the run (if any) and reports 0 phones and the relay offline; a start under way then
  /// leaves nothing running. The stored flag is not touched.
  void stop_run();
  /// Stores the "enabled" flag; blocks on the credential store.
  void store_enabled(bool enabled);
  /// Ends the run, stores a fresh identity and starts again with it.
  [[nodiscard]] std::variant<RemoteInfo, std::string> reset_pairing();
  /// At start-up: starts (through spawn) when the stored identity was left on; never creates one.
  void autostart();

  /// Runs a phone's peer loop on a task of its own.
  void serve_peer(PeerLink link);
  /// The same for a phone of that run's own transport: it never joins a later run.
  void serve_peer(PeerLink link, std::uint64_t generation);

  /// The local server's limits (tests shorten them); the address and port are the service's own.
  [[nodiscard]] LanSettings& lan_settings() { return lan_settings_; }
  /// The running run's local server, if any.
  [[nodiscard]] std::shared_ptr<LanServer> lan_server();
  /// Test hook: runs in start just before the running record is set.
  void set_before_running(std::function<void()> hook) { before_running_ = std::move(hook); }

  /// At the end of the program: ends the run without telling the windows, and waits for its tasks.
  void shut_down();

 private:
  [[nodiscard]] std::variant<identity::Identity, std::string> current_identity();
  [[nodiscard]] std::variant<tls::Certificate, std::string> current_certificate(bool renew);
  [[nodiscard]] std::uint64_t stops() const;

  RemoteApp app_;
  pty::ThreadGroup tasks_;
  std::shared_ptr<platform::CredentialStore> store_;
  std::atomic<host::EventSink*> events_{nullptr};
  std::mutex starting_;
  std::mutex per_run_mutex_;
  std::optional<identity::Identity> per_run_;  ///< the identity without a Secret Service
  std::optional<tls::Certificate> per_run_certificate_;
  /// Guards the running record against a stop in the middle of a start.
  mutable std::mutex run_mutex_;
  std::uint64_t stops_ = 0;
  std::shared_ptr<LanServer> lan_;
  /// Orders the stored flag: a start writes "on" only if no stop came since it began.
  std::mutex enabled_mutex_;
  LanSettings lan_settings_;
  std::function<void()> before_running_;
};

/// The program's remote access: the hub watches the manager's sessions and keeps the machine awake
/// while phones are connected; phones type into and resize the manager's sessions.
[[nodiscard]] std::shared_ptr<RemoteService> make_remote_service(const std::shared_ptr<pty::PtyManager>& sessions);

/// The Secret Service store when this desktop session has a bus to reach one, else null.
[[nodiscard]] std::shared_ptr<platform::CredentialStore> desktop_credential_store();

}  // namespace ormavel::remote
