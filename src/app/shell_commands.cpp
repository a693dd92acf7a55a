#include "app/shell_commands.h"

#include "app/open_dir.h"
#include "app/quit.h"
#include "app/window_counter.h"
#include "host/app_icon.h"
#include "host/main_thread.h"

namespace ormavel::app {

void register_shell_commands(core::Dispatcher& dispatcher) {
  using core::CallContext;
  using core::CommandResult;

  dispatcher.add_sync<>("app_quit_now", {}, [](CallContext& c) -> CommandResult {
    quit::CONFIRMED = true;
    // Queued behind this call, so the page gets its answer before the loop ends. The held
    // request goes on as it was: a restart restarts.
    host::post_to_main([&windows = c.windows] { windows.resume_exit(); });
    return nullptr;
  });

  // The user kept the programs running: a held exit no longer goes on by itself.
  dispatcher.add_sync<>("app_quit_cancel", {}, [](CallContext&) -> CommandResult {
    quit::ASKED = false;
    return nullptr;
  });

  // The user confirmed closing a window that asked because programs run in it.
  dispatcher.add_sync<>("window_close_now", {}, [](CallContext& c) -> CommandResult {
    if (!c.windows.close_asked_window(c.window)) return CommandResult::fail("閉じる確認をしていないウィンドウです: " + c.window);
    return nullptr;
  });

  dispatcher.add_sync<>("new_window", {}, [](CallContext& c) -> CommandResult {
    const auto label = c.state.get<WindowCounter>().next_label(c.windows.labels());
    if (!c.windows.open_window(label)) return CommandResult::fail("ウィンドウ作成失敗: " + label);
    return nullptr;
  });

  dispatcher.add_sync<std::string>("set_app_icon", {"kind"}, [](CallContext& c, std::string kind) -> CommandResult {
    host::app_icon::choose(kind, c.windows);
    return nullptr;
  });

  dispatcher.add_sync<>("take_open_dir", {}, [](CallContext& c) -> CommandResult {
    auto folder = c.state.get<PendingOpenDir>().take();
    return folder ? core::Json(*folder) : core::Json();
  });
}

}  // namespace ormavel::app
