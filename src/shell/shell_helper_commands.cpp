#include "shell/shell_helper_commands.h"

#include <future>
#include <string>
#include <vector>

#include "host/main_thread.h"
#include "shell/dir_check.h"
#include "shell/ime_log.h"
#include "shell/monospace_fonts.h"
#include "shell/open_external.h"

namespace ormavel::shell {

void register_shell_helper_commands(core::Dispatcher& dispatcher, HelperPlatform& helpers, host::Runtime& runtime) {
  using core::CallContext;
  using core::CommandResult;
  using core::Json;

  dispatcher.add_sync<std::string>("dir_check", {"path"}, [](CallContext&, std::string path) -> CommandResult {
    return Json(std::string(dir_check(path)));
  });

  dispatcher.add_sync<std::string>("open_external", {"target"},
                                   [&helpers](CallContext&, std::string target) -> CommandResult {
                                     if (auto error = open_external(target, *helpers.opener))
                                       return CommandResult::fail(*error);
                                     return nullptr;
                                   });

  dispatcher.add_sync<std::string>("ime_debug_log", {"line"}, [](CallContext&, std::string line) -> CommandResult {
    ime_debug_log(line);
    return nullptr;
  });

  dispatcher.add_sync<>("select_ascii_input", {}, [&helpers](CallContext&) -> CommandResult {
    // The switch finishes on the main loop; the page does not wait for it.
    host::post_to_main([&input = *helpers.input_source] { input.select_ascii(); });
    return nullptr;
  });

  dispatcher.add_async<>("list_monospace_fonts", {}, [&helpers, &runtime](CallContext&) -> CommandResult {
    // The font scan reads the disk: it runs on the blocking pool, and a scan that never
    // finishes its task (the pool stopped) gives an empty list.
    auto scan = std::make_shared<std::packaged_task<std::vector<std::string>()>>(
        [&fonts = *helpers.fonts] { return monospace_fonts(fonts); });
    auto names = scan->get_future();
    runtime.spawn_blocking([scan] { (*scan)(); });
    try {
      return Json(names.get());
    } catch (const std::exception&) {
      return Json::array();
    }
  });
}

}  // namespace ormavel::shell
