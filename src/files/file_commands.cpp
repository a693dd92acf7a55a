#include "files/file_commands.h"

#include <string>

#include "files/saved_images.h"
#include "host/app_paths.h"
#include "logs/file_io.h"

namespace ormavel::files {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;

CommandResult path_answer(const logs::Outcome<std::filesystem::path>& path) {
  if (!path.ok()) return CommandResult::fail(path.error());
  return Json(logs::path_text(path.value()));
}

void add_image_store(core::Dispatcher& d, const char* command, const char* folder) {
  d.add_sync<std::string>(command, {"dataUrl"}, [folder](CallContext&, const std::string& data_url) {
    return path_answer(save_data_url(host::app_data_dir(), data_url, folder));
  });
}

}  // namespace

void register_file_commands(core::Dispatcher& d) {
  add_image_store(d, "save_background_image", "backgrounds");
  add_image_store(d, "save_notify_icon", "notify-icons");
}

}  // namespace ormavel::files
