/*
 * Fills the two registries the rest of the program works from: shared objects held by the managed
 * state, and command handlers held by the dispatcher. The two halves meet when a command runs,
 * because handlers fetch their objects from the state by type, as the toast commands do with
 * ToastState and PendingToasts. A new command that needs a shared object therefore needs an entry
 * in both functions.
 */
#include "app/startup.h"

#include "ai/ai_command_registry.h"
#include "ai/ai_services.h"
#include "app/menu_commands.h"
#include "app/open_dir.h"
#include "app/shell_commands.h"
#include "app/toast_commands.h"
#include "app/toast_state.h"
#include "app/window_counter.h"
#include "claude/claude_commands.h"
#include "files/file_commands.h"
#include "host/app_paths.h"
#include "logs/config_backup_commands.h"
#include "logs/iterm_commands.h"
#include "logs/log_commands.h"
#include "platform/credential_store.h"
#include "platform/notice_commands.h"
#include "pty/daemon_link.h"
#include "pty/pty_commands.h"
#include "pty/pty_manager.h"
#include "remote/remote_commands.h"
#include "remote/remote_service.h"
#include "stock/stock_commands.h"
#include "update/update_commands.h"
#include "update/update_service.h"
#include "voice/voice_commands.h"
#include "voice/voice_state.h"

namespace ormavel::app {

// The order of these calls is visible through order(), and the start-up test compares it name by
// name, so adding or moving an entry means changing that list too.
void register_managed_state(core::ManagedState& state, std::shared_ptr<pty::DaemonLink> daemon_link) {
  state.manage("DaemonLink", std::move(daemon_link));
  // One PtyManager is held in a local so that the state and the remote service share it. Building
  // a second one for the remote service would leave the two looking at different managers.
  const auto sessions = std::make_shared<pty::PtyManager>();
  state.manage("PtyManager", sessions);
  state.manage("RemoteService", remote::make_remote_service(sessions));
  state.manage("PendingOpenDir", std::make_shared<PendingOpenDir>());
  state.manage("WindowCounter", std::make_shared<WindowCounter>());
  state.manage("ToastState", std::make_shared<ToastState>());
  state.manage("PendingToasts", std::make_shared<PendingToasts>());
  state.manage("NoticeServices", std::make_shared<platform::NoticeServices>());
  state.manage("UpdateService", std::make_shared<update::UpdateService>());
  state.manage("AiServices", std::make_shared<ai::AiServices>(platform::make_secret_service_store(),
                                                              host::app_config_dir(), ai::ai_settings()));
  state.manage("VoiceState", std::make_shared<voice::VoiceState>(voice::voice_settings()));
}

// The runtime and helpers are passed on by reference. The claude_links handler keeps the runtime
// reference for its later calls, so the runtime must outlive the dispatcher's use of its handlers.
void register_commands(core::Dispatcher& dispatcher, shell::HelperPlatform& helpers, host::Runtime& runtime) {
  register_shell_commands(dispatcher);
  register_menu_commands(dispatcher);
  register_toast_commands(dispatcher);
  pty::register_pty_commands(dispatcher, runtime);
  shell::register_shell_helper_commands(dispatcher, helpers, runtime);
  logs::register_log_commands(dispatcher);
  logs::register_config_backup_commands(dispatcher);
  claude::register_claude_commands(dispatcher, runtime);
  logs::register_iterm_commands(dispatcher, runtime);
  files::register_file_commands(dispatcher);
  platform::register_notice_commands(dispatcher);
  remote::register_remote_commands(dispatcher);
  update::register_update_commands(dispatcher, runtime);
  ai::register_ai_commands(dispatcher);
  stock::register_stock_commands(dispatcher);
  voice::register_voice_commands(dispatcher);
}

}  // namespace ormavel::app
