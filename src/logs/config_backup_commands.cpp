/*
 * Exposes the settings backup and export functions as synchronous dispatcher commands. Each
 * handler looks up the folders it needs at call time, and path_answer turns the outcome into
 * either the path as JSON text or a failed result carrying the error.
 */
#include "logs/config_backup_commands.h"

#include <chrono>
#include <string>

#include "host/app_paths.h"
#include "logs/config_backup.h"
#include "logs/download_dir.h"
#include "logs/file_io.h"

namespace ormavel::logs {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;

CommandResult path_answer(const Outcome<fs::path>& path) {
  if (!path.ok()) return CommandResult::fail(path.error());
  return Json(path_text(path.value()));
}

}  // namespace

void register_config_backup_commands(core::Dispatcher& d) {
  d.add_sync<std::string>("write_config_backup", {"contents"}, [](CallContext&, const std::string& contents) {
    return path_answer(write_config_backup(host::app_data_dir(), contents, std::chrono::system_clock::now()));
  });
  d.add_sync<>("config_backup_dir", {}, [](CallContext&) {
    auto dir = backup_dir(host::app_data_dir());
    return path_answer(dir.ok() ? Outcome<fs::path>(dir.value().path) : Outcome<fs::path>::fail(dir.error()));
  });
  d.add_sync<std::string, std::string>(
      "export_config_file", {"name", "json"}, [](CallContext&, const std::string& name, const std::string& json) {
        // The download folder lookup is passed on unchecked, so export_config_file reports a
        // failed lookup in its own error message.
        return path_answer(export_config_file(name, json, download_dir()));
      });
}

}  // namespace ormavel::logs
