/*
 * Registers handlers on the dispatcher that carry string arguments to the file services and turn
 * what comes back into JSON. Services that can fail return an outcome, and its error text becomes
 * the failed command result; real_path, home_folder and tool_installed have no failure branch and
 * answer with plain JSON. Both image commands share one handler body and differ only in the folder
 * they save to.
 */
#include "files/file_commands.h"

#include <string>

#include "files/drops.h"
#include "files/folder_listing.h"
#include "files/saved_images.h"
#include "files/tool_check.h"
#include "files/user_paths.h"
#include "host/app_paths.h"
#include "logs/file_io.h"

namespace ormavel::files {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;

Json listing_json(const DirListing& listing) {
  Json entries = Json::array();
  for (const auto& entry : listing.entries) entries.push_back({{"name", entry.name}, {"is_dir", entry.is_dir}});
  // The parent key is present even for the root, which has no parent and gets a default-built Json
  // there.
  return {{"path", listing.path}, {"parent", listing.parent ? Json(*listing.parent) : Json()}, {"entries", entries}};
}

CommandResult path_answer(const logs::Outcome<std::filesystem::path>& path) {
  if (!path.ok()) return CommandResult::fail(path.error());
  return Json(logs::path_text(path.value()));
}

// The handler captures the folder pointer, not its characters, so pass a string literal or
// something that outlives the dispatcher.
void add_image_store(core::Dispatcher& d, const char* command, const char* folder) {
  d.add_sync<std::string>(command, {"dataUrl"}, [folder](CallContext&, const std::string& data_url) {
    return path_answer(save_data_url(host::app_data_dir(), data_url, folder));
  });
}

}  // namespace

void register_file_commands(core::Dispatcher& d) {
  add_image_store(d, "save_background_image", "backgrounds");
  add_image_store(d, "save_notify_icon", "notify-icons");
  d.add_sync<std::string, std::string>(
      "save_dropped_file", {"name", "data"}, [](CallContext&, const std::string& name, const std::string& data) {
        return path_answer(save_dropped_file(name, data, Clock::now()));
      });
  d.add_sync<std::string>("list_dir", {"path"}, [](CallContext&, const std::string& path) {
    auto listing = list_dir(path);
    if (!listing.ok()) return CommandResult::fail(listing.error());
    return CommandResult(listing_json(listing.value()));
  });
  d.add_sync<std::string>("real_path", {"path"}, [](CallContext&, const std::string& path) { return Json(real_path(path)); });
  d.add_sync("home_folder", {}, [](CallContext&) { return Json(logs::path_text(home_folder())); });
  d.add_sync<std::string>("tool_installed", {"name"},
                          [](CallContext&, const std::string& name) { return Json(tool_installed(name)); });
}

}  // namespace ormavel::files
