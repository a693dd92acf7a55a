/*
 * Registers the terminal log and screen snapshot commands as thin handlers over the log store, the
 * exporter and the screen store. Most handlers pass their typed arguments on with the app's data
 * folder and turn the Outcome or Failure that comes back into a CommandResult. The log handlers
 * share a day limit kept by the log store. The save, load and sweep handlers for screens share one
 * ScreenKeys record of which window uses which snapshot, and that record decides what a sweep may
 * delete.
 */
#include "logs/log_commands.h"

#include <chrono>
#include <memory>

#include "host/app_paths.h"
#include "logs/download_dir.h"
#include "logs/file_io.h"
#include "logs/log_export.h"
#include "logs/log_store.h"
#include "logs/safe_name.h"
#include "logs/screen_keys.h"
#include "logs/screen_store.h"

namespace ormavel::logs {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;

CommandResult answer(const Failure& failure) { return failure ? CommandResult::fail(*failure) : CommandResult(); }

// The value is moved into the Json, so a long export text is not copied here. T must convert to
// Json, which is why usage figures and paths are converted by their own handlers.
template <typename T>
CommandResult answer(Outcome<T>&& outcome) {
  if (!outcome.ok()) return CommandResult::fail(outcome.error());
  return Json(std::move(outcome.value()));
}

Json usage_json(const LogUsage& usage) {
  Json profiles = Json::array();
  for (const ProfileUsage& p : usage.profiles) profiles.push_back({{"name", p.name}, {"bytes", p.bytes}, {"days", p.days}});
  return {{"totalBytes", usage.total_bytes}, {"fileCount", usage.file_count}, {"dir", usage.dir}, {"profiles", profiles}};
}

void register_termlog(core::Dispatcher& d) {
  d.add_sync<std::string, std::string, std::string>(
      "termlog_append", {"profile", "day", "text"},
      [](CallContext&, const std::string& profile, const std::string& day, const std::string& text) {
        // The limit is read for each append, so a change made by termlog_set_day_limit applies
        // from the next batch on.
        return answer(append_log(host::app_data_dir(), profile, day, text, log_day_limit()));
      });
  d.add_sync<std::uint64_t>("termlog_set_day_limit", {"bytes"}, [](CallContext&, std::uint64_t bytes) {
    set_log_day_limit(bytes);
    return CommandResult();
  });
  // Age is judged by a file's modification time, not its name: keepDays 7 deletes day files last
  // modified more than 604,800 seconds ago, and 0 deletes nothing.
  d.add_sync<std::uint32_t>("termlog_sweep", {"keepDays"}, [](CallContext&, std::uint32_t keep_days) {
    return answer(sweep_logs(host::app_data_dir(), keep_days, std::chrono::system_clock::now()));
  });
  d.add_sync<>("termlog_usage", {}, [](CallContext&) -> CommandResult {
    auto usage = log_usage(host::app_data_dir());
    if (!usage.ok()) return CommandResult::fail(usage.error());
    return usage_json(usage.value());
  });
  d.add_sync<>("termlog_clear", {}, [](CallContext&) { return answer(clear_logs(host::app_data_dir())); });

  // The exports read and clean a whole history, which can take seconds: they run on the
  // runtime so the window stays responsive.
  d.add_async<std::string>("termlog_export_text", {"profile"}, [](CallContext&, const std::string& profile) {
    auto root = logs_dir(host::app_data_dir());
    if (!root.ok()) return CommandResult::fail(root.error());
    return answer(export_text(root.value().path, profile));
  });
  d.add_async<std::string>("termlog_export_file", {"profile"}, [](CallContext&, const std::string& profile) {
    auto root = logs_dir(host::app_data_dir());
    if (!root.ok()) return CommandResult::fail(root.error());
    // A failed download folder lookup is passed on as it is: export_file looks for the profile's
    // day files first, so a missing log is reported before a missing folder.
    auto path = export_file(root.value().path, profile, download_dir());
    if (!path.ok()) return CommandResult::fail(path.error());
    return CommandResult(Json(path_text(path.value())));
  });
}

void register_screen(core::Dispatcher& d) {
  auto keys = std::make_shared<ScreenKeys>();
  d.add_sync<std::string, std::string>(
      "screen_save", {"key", "contents"}, [keys](CallContext& c, const std::string& key, const std::string& contents) {
        // Noting the key protects a snapshot saved after this window's last sweep; another
        // window's sweep would otherwise count it as unused.
        if (auto name = screen_key(key)) keys->note(c.window, *name);
        return answer(save_screen(host::app_data_dir(), key, contents));
      });
  d.add_sync<std::string>("screen_load", {"key"}, [keys](CallContext& c, const std::string& key) {
    if (auto name = screen_key(key)) keys->note(c.window, *name);
    return answer(load_screen(host::app_data_dir(), key));
  });
  d.add_sync<std::string>("screen_forget", {"key"}, [](CallContext&, const std::string& key) {
    return answer(forget_screen(host::app_data_dir(), key));
  });
  d.add_sync<std::vector<std::string>>(
      "screen_sweep", {"keep"}, [keys](CallContext& c, const std::vector<std::string>& keep) -> CommandResult {
        std::set<std::string> reported;
        // Keys that give no usable name are skipped, and keys that give the same name count once.
        for (const std::string& key : keep)
          if (auto name = screen_key(key)) reported.insert(std::move(*name));
        // The labels of the open windows let the record leave out closed ones, so that their
        // snapshots can go.
        const auto held = keys->report(c.window, std::move(reported), c.windows.labels());
        if (!held) return Json(0);  // another window has yet to say which snapshots it uses
        return answer(sweep_screens(host::app_data_dir(), *held));
      });
}

}  // namespace

void register_log_commands(core::Dispatcher& dispatcher) {
  register_termlog(dispatcher);
  register_screen(dispatcher);
}

}  // namespace ormavel::logs
