#include "remote/remote_service.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "remote-core/pairing.h"
#include "remote-core/relay_url.h"
#include "pty/pty_io.h"
#include "remote/peer.h"
#include "shell/keep_awake.h"

namespace ormavel::remote {

RemoteService::RemoteService(RemoteApp app, std::shared_ptr<platform::CredentialStore> store)
    : app_(std::move(app)), store_(std::move(store)) {
  if (!app_.emit) app_.emit = [this](std::string_view event, const nlohmann::json& payload) { emit(event, payload); };
  if (!app_.spawn) app_.spawn = [this](std::function<void()> task) { tasks_.start(std::move(task)); };
}

void RemoteService::shut_down() {
  events_ = nullptr;
  app_.hub->set_running(std::nullopt);
  tasks_.stop_and_join();
}

void RemoteService::emit(std::string_view event, const nlohmann::json& payload) {
  if (auto* events = events_.load()) events->emit_all(event, payload);
}

std::variant<identity::Identity, std::string> RemoteService::current_identity() {
  if (store_) return identity::load_or_create(*store_);
  std::lock_guard lock(per_run_mutex_);
  if (!per_run_) {
    std::cerr << "[remote] Secret Service がないため、ペアリングはこの実行の間だけ有効です\n";
    per_run_ = identity::Identity::fresh();
  }
  return *per_run_;
}

std::variant<RemoteInfo, std::string> RemoteService::start() {
  std::lock_guard lock(starting_);
  if (auto running = app_.hub->info()) return *running;
  auto loaded = current_identity();
  if (auto* failed = std::get_if<std::string>(&loaded)) return *failed;
  const auto& id = std::get<identity::Identity>(loaded);

  RemoteInfo info;
  info.token = id.token;
  info.room = id.room;
  info.relay = ormavel_remote_core::relay_url();
  info.url = ormavel_remote_core::pairing::Pairing{"", id.token, id.room, info.relay, "", 0}.to_url();
  Run run;
  run.info = info;
  run.broadcast = std::make_shared<Broadcast>(kBroadcastMessages, app_.broadcast_bytes);
  run.sealer = std::make_shared<const ormavel_remote_core::crypto::Sealer>(
      ormavel_remote_core::crypto::Sealer::from_token(id.token));
  app_.hub->set_running(std::move(run));
  store_enabled(true);
  return info;
}

void RemoteService::stop_run() {
  app_.hub->set_running(std::nullopt);
  app_.emit("remote://clients", 0);
  app_.emit("remote://relay", false);
}

void RemoteService::store_enabled(bool enabled) {
  if (store_) identity::set_enabled(*store_, enabled);
}

std::variant<RemoteInfo, std::string> RemoteService::reset_pairing() {
  stop_run();
  store_enabled(false);
  const identity::Identity fresh = identity::Identity::fresh();
  if (store_) {
    if (auto failed = identity::save(*store_, fresh)) return *failed;
  } else {
    std::lock_guard lock(per_run_mutex_);
    per_run_ = fresh;
  }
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

std::shared_ptr<RemoteService> make_remote_service(const std::shared_ptr<pty::PtyManager>& sessions) {
  RemoteApp app;
  app.hub = std::make_shared<RemoteHub>([](unsigned count) { shell::awake::update(count); });
  sessions->set_observer(app.hub);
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
  const bool has_bus = (address && *address) || (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error));
  if (!has_bus) return nullptr;
  return platform::make_secret_service_store();
}

}  // namespace ormavel::remote
