/*
 * Brings remote access up and down, one run at a time. start loads the identity and certificate,
 * opens the local server, records the run in the hub and then starts the server and relay loops;
 * both hand phones to serve_peer, which gives each a task running peer::serve. stop_run clears the
 * run and counts itself in stops_, so a start still under way can tell it was overtaken.
 * run_mutex_ covers that counter, lan_ and changes of the hub's run; where enabled_mutex_ is
 * needed too, that one is taken first.
 */
#include "remote/remote_service.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "remote-core/pairing.h"
#include "pty/pty_io.h"
#include "remote/lan_address.h"
#include "remote/peer.h"
#include "remote/relay_link.h"
#include "shell/keep_awake.h"

namespace ormavel::remote {

RemoteService::RemoteService(RemoteApp app, std::shared_ptr<platform::CredentialStore> store)
    : app_(std::move(app)), store_(std::move(store)) {
  if (!app_.emit) app_.emit = [this](std::string_view event, const nlohmann::json& payload) { emit(event, payload); };
  if (!app_.spawn) app_.spawn = [this](std::function<void()> task) { tasks_.start(std::move(task)); };
}

// Events are cut off first, so emits from the ending tasks are dropped. The lock is released
// before the join because a task such as autostart's start takes run_mutex_ too, and joining with
// it held could wait forever.
void RemoteService::shut_down() {
  events_ = nullptr;
  {
    std::lock_guard lock(run_mutex_);
    app_.hub->set_running(std::nullopt);
  }
  tasks_.stop_and_join();
  std::lock_guard lock(run_mutex_);
  lan_.reset();
}

void RemoteService::emit(std::string_view event, const nlohmann::json& payload) {
  if (auto* events = events_.load()) events->emit_all(event, payload);
}

std::variant<identity::Identity, std::string> RemoteService::current_identity() {
  if (store_) return identity::load_or_create(*store_);
  // Without a store the identity is made once and kept in memory: later starts of this process
  // reuse it until reset_pairing replaces it.
  std::lock_guard lock(per_run_mutex_);
  if (!per_run_) {
    std::cerr << "[remote] Secret Service がないため、ペアリングはこの実行の間だけ有効です\n";
    per_run_ = identity::Identity::fresh();
  }
  return *per_run_;
}

std::variant<tls::Certificate, std::string> RemoteService::current_certificate(bool renew) {
  if (store_ && !renew) return tls::load_or_create(*store_);
  if (store_) {
    auto made = tls::make();
    if (!made) return std::string("証明書の作成に失敗しました");
    std::ignore = tls::save(*store_, *made);
    return std::move(*made);
  }
  std::lock_guard lock(per_run_mutex_);
  if (!per_run_certificate_ || renew) {
    auto made = tls::make();
    if (!made) return std::string("証明書の作成に失敗しました");
    per_run_certificate_ = std::move(*made);
  }
  return *per_run_certificate_;
}

// Takes run_mutex_, which is not recursive: code already holding it must read stops_ directly, as
// start does.
std::uint64_t RemoteService::stops() const {
  std::lock_guard lock(run_mutex_);
  return stops_;
}

// The caller shares ownership, so the server stays alive even if stop_run lets go of lan_
// meanwhile.
std::shared_ptr<LanServer> RemoteService::lan_server() {
  std::lock_guard lock(run_mutex_);
  return lan_;
}

std::variant<RemoteInfo, std::string> RemoteService::start() {
  // Held to the end: a second caller waits here, then finds the first one's run in the hub and
  // returns its info.
  std::lock_guard lock(starting_);
  if (auto running = app_.hub->info()) return *running;
  // Taken before the slow store reads. If it is 3 here and a stop raises it to 4 meanwhile, the
  // check below sees 4 != 3 and no run is set.
  const std::uint64_t stops_seen = stops();
  auto loaded = current_identity();
  if (auto* failed = std::get_if<std::string>(&loaded)) return *failed;
  const auto& id = std::get<identity::Identity>(loaded);
  auto certificate = current_certificate(false);
  if (auto* failed = std::get_if<std::string>(&certificate)) return *failed;
  const auto& cert = std::get<tls::Certificate>(certificate);

  // The run's generation is known only once the run is set; no phone arrives before the server runs.
  auto generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  LanSettings settings = lan_settings_;
  settings.bind_address = bind_address();
  settings.preferred_port = id.port;
  auto opened = LanServer::open(settings, cert, id.token, [this, generation](PeerLink link) {
    serve_peer(std::move(link), generation->load());
  });
  if (auto* failed = std::get_if<std::string>(&opened)) return *failed;
  auto lan = std::get<std::shared_ptr<LanServer>>(std::move(opened));

  RemoteInfo info;
  info.host = lan_ip().value_or("");
  info.port = lan->port();
  info.token = id.token;
  info.room = id.room;
  // A relay the link would refuse to reach is not offered to phones either; the panel says why.
  const bool relay_accepted = relay::accepts(relay::base_url());
  info.relay = relay_accepted ? relay::base_url() : "";
  info.url = ormavel_remote_core::pairing::Pairing{info.host, id.token,   id.room,         info.relay,
                                                   computer_name(), info.port, cert.fingerprint}
                 .to_url();
  Run run;
  run.info = info;
  run.broadcast = std::make_shared<Broadcast>(kBroadcastMessages, app_.broadcast_bytes);
  run.sealer = std::make_shared<const ormavel_remote_core::crypto::Sealer>(
      ormavel_remote_core::crypto::Sealer::from_token(id.token));
  // A pairing that outlives the run keeps what phones sent with it, so a recorded text stays spent.
  if (const auto where = identity::path(); store_ && std::holds_alternative<std::filesystem::path>(where)) {
    run.nonces = std::make_shared<NonceMemory>(std::get<std::filesystem::path>(where).parent_path() / "remote-nonces");
  }
  if (before_running_) before_running_();
  Run current;
  {
    std::lock_guard run_lock(run_mutex_);
    // Check and set share one lock with stop_run: a stop comes either before, and is seen here, or
    // after, and clears the run just set.
    if (stops_ != stops_seen) return std::string("開始中に共有が止められました");
    app_.hub->set_running(std::move(run));
    // The hub's copy is read back because it carries the generation, which the phone callback
    // needs before the server's loop starts below.
    current = *app_.hub->run();
    *generation = current.generation;
    lan_ = lan;
  }
  tasks_.start([lan] { lan->run(); }, [lan] { lan->abort(); });
  // Ends on the run's signal, as the local server's phones do.
  if (relay_accepted) {
    tasks_.start([this, current, target = relay::target_for(id.room, id.host_key)] {
      relay::run(app_, current, target,
                 [this, generation = current.generation](PeerLink link) { serve_peer(std::move(link), generation); });
    });
  }
  // Stored when the server got another port than the preferred one, so the next start asks for the
  // port phones already know.
  if (store_ && id.port != info.port) identity::set_port(*store_, info.port);
  {
    // The check and the write sit under enabled_mutex_. A caller that runs stop_run and then
    // store_enabled(false) therefore ends with the flag off: either the stop is seen here, or its
    // write waits and comes last.
    std::lock_guard enabled_lock(enabled_mutex_);
    if (stops() == stops_seen && store_) identity::set_enabled(*store_, true);
  }
  return info;
}

void RemoteService::stop_run() {
  std::shared_ptr<LanServer> lan;
  {
    std::lock_guard lock(run_mutex_);
    // Counted even when nothing runs yet, so a start still loading gives up.
    ++stops_;
    app_.hub->set_running(std::nullopt);
    lan = std::move(lan_);
  }
  // The relay link of the run ends on the run's signal, raised above.
  if (lan) lan->stop();
  app_.emit("remote://clients", 0);
  app_.emit("remote://relay", false);
}

void RemoteService::store_enabled(bool enabled) {
  std::lock_guard lock(enabled_mutex_);
  if (store_) identity::set_enabled(*store_, enabled);
}

// The run must end first, or start would just return the old run's info. A failure to save the
// identity or renew the certificate returns before start, leaving sharing stopped.
std::variant<RemoteInfo, std::string> RemoteService::reset_pairing() {
  stop_run();
  store_enabled(false);
  identity::Identity fresh = identity::Identity::fresh();
  if (store_) {
    // Phones find the new pairing on the same port.
    const identity::Loaded old = identity::load(*store_);
    if (const auto* found = std::get_if<identity::Identity>(&old)) fresh.port = found->port;
    if (auto failed = identity::save(*store_, fresh)) return *failed;
  } else {
    std::lock_guard lock(per_run_mutex_);
    per_run_ = fresh;
  }
  const auto renewed = current_certificate(true);
  if (const auto* failed = std::get_if<std::string>(&renewed)) return *failed;
  return start();
}

void RemoteService::autostart() {
  if (!store_) return;
  app_.spawn([this] {
    const identity::Loaded loaded = identity::load(*store_);
    const auto* found = std::get_if<identity::Identity>(&loaded);
    if (found && found->enabled) std::ignore = start();
  });
}

void RemoteService::serve_peer(PeerLink link) {
  app_.spawn([this, link = std::move(link)]() mutable { peer::serve(app_, std::move(link)); });
}

void RemoteService::serve_peer(PeerLink link, std::uint64_t generation) {
  app_.spawn([this, link = std::move(link), generation]() mutable { peer::serve(app_, std::move(link), generation); });
}

std::shared_ptr<RemoteService> make_remote_service(const std::shared_ptr<pty::PtyManager>& sessions) {
  RemoteApp app;
  app.hub = std::make_shared<RemoteHub>([](unsigned count) { shell::awake::update(count); });
  sessions->set_observer(app.hub);
  // The callbacks keep a bare pointer, so the manager must outlive the service's use of them.
  pty::PtyManager* manager = sessions.get();
  app.write = [manager](std::uint32_t id, std::span<const std::uint8_t> bytes) {
    std::ignore = pty::io::write_bytes(*manager, id, bytes);
  };
  app.resize = [manager](std::uint32_t id, std::uint16_t rows, std::uint16_t cols) {
    std::ignore = pty::io::resize_raw(*manager, id, rows, cols);
  };
  return std::make_shared<RemoteService>(std::move(app), desktop_credential_store());
}

std::shared_ptr<platform::CredentialStore> desktop_credential_store() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  // Either the address is set or the default socket exists: with XDG_RUNTIME_DIR=/run/user/1000
  // that is /run/user/1000/bus. The error_code form keeps a failing lookup from throwing.
  const bool has_bus = (address && *address) || (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error));
  if (!has_bus) return nullptr;
  return platform::make_secret_service_store();
}

}  // namespace ormavel::remote
