/*
 * Connects the windows to the updater through one shared UpdateService. The check command verifies
 * a manifest, keeps it in the service and returns its version and notes; the install command works
 * from that kept offer, so a check must have found one first. The install runs as a background job
 * whose download hooks feed a ProgressReport, and its outcome reaches the window as an event, not
 * as the command's answer.
 */
#include "update/update_commands.h"

#include <chrono>
#include <iostream>

#include "host/restart_program.h"
#include "update/update_service.h"

namespace ormavel::update {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;

/// Progress to one window, with the pieces of each 100 ms summed into one event.
class ProgressReport {
 public:
  ProgressReport(host::WindowHost& windows, std::string window) : windows_(windows), window_(std::move(window)) {}

  void started(std::uint64_t length) { emit({{"event", "started"}, {"contentLength", length}}); }

  // If the last event went out at 0 ms, chunks of 2000 bytes at 40 ms and 3000 at 120 ms give one
  // event of 5000 at 120 ms.
  void chunk(std::size_t length) {
    pending_ += length;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    flush();
  }

  void ended(const std::optional<std::string>& failure) {
    // Sends the bytes still held back by the 100 ms limit, so the chunk lengths add up to the
    // bytes received before the closing event.
    flush();
    if (failure) emit({{"event", "failed"}, {"message", *failure}});
    else emit({{"event", "finished"}});
  }

 private:
  void flush() {
    if (pending_ == 0) return;
    emit({{"event", "progress"}, {"chunkLength", pending_}});
    pending_ = 0;
  }
  void emit(const Json& payload) { windows_.emit_to(window_, kProgressEvent, payload); }

  host::WindowHost& windows_;
  std::string window_;
  std::uint64_t pending_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

void install_offer(UpdateService& service, const Manifest& offer, ProgressReport& report) {
  std::optional<std::string> failure;
  const auto prefix = service.prefix();
  if (!prefix) {
    failure = "this program is not an installed one";
  } else {
    // The hooks hold references to this call's arguments, which works because download_and_install
    // finishes before they go out of scope.
    const FetchHooks hooks{[&](std::uint64_t length) { report.started(length); },
                           [&](std::size_t length) { report.chunk(length); }, [&] { return service.stopping(); }};
    auto installed = download_and_install(service.source(), offer, *prefix, hooks);
    if (auto* program = std::get_if<std::filesystem::path>(&installed)) host::set_restart_program(*program);
    else failure = std::get<std::string>(installed);
  }
  if (failure) std::cerr << "[ormavel] update failed: " << *failure << '\n';
  report.ended(failure);
}

}  // namespace

void register_update_commands(core::Dispatcher& dispatcher, host::Runtime& runtime) {
  dispatcher.add_async<>("update_check", {}, [](CallContext& c) -> CommandResult {
    auto& service = c.state.get<UpdateService>();
    // Ended when the run ends, so a silent update host never holds up the exit.
    auto checked = check_for_update(service.source(), [&service] { return service.stopping(); });
    if (auto* failure = std::get_if<std::string>(&checked)) return CommandResult::fail(*failure);
    auto& offer = std::get<std::optional<Manifest>>(checked);
    if (!offer) return nullptr;
    // Built before the move below, which empties the offer's strings.
    const Json answer{{"version", offer->version}, {"notes", offer->notes}};
    service.keep_offer(std::move(*offer));
    return answer;
  });

  // Answers at once; the download runs on the blocking pool and reports by events.
  dispatcher.add_sync<>("update_download_and_install", {}, [&runtime](CallContext& c) -> CommandResult {
    auto& service = c.state.get<UpdateService>();
    auto offer = service.offer();
    if (!offer) return CommandResult::fail("no update has been offered");
    // Claims the single install slot before the job is queued, so a second call fails here; the
    // job gives it back with end_install.
    if (!service.begin_install()) return CommandResult::fail("an update is already being installed");
    // The offer and window name are captured by value because the job outlives this call.
    runtime.spawn_blocking([&service, offer = std::move(*offer), &windows = c.windows, window = c.window] {
      ProgressReport report(windows, window);
      install_offer(service, offer, report);
      // Comes after the last event, since shut_down may return as soon as the slot is free.
      service.end_install();
    });
    return nullptr;
  });
}

}  // namespace ormavel::update
