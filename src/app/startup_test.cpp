/*
 * Runs the real registration functions against an empty state and dispatcher and compares the
 * outcome with fixed lists. No command is called, so what is tested is the wiring and not the
 * handlers' behaviour. The state is filled before the dispatcher is built on it, the same order
 * the header describes for start-up.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "pty/daemon_link.h"

namespace ormavel::app {
namespace {

TEST(Startup, RegistersStateInItsOrderAndEveryBuiltCommand) {
  core::ManagedState state;
  register_managed_state(state, std::make_shared<pty::DaemonLink>());
  // Comparing whole vectors catches a missing, an extra and a swapped entry alike.
  EXPECT_EQ(state.order(), (std::vector<std::string>{"DaemonLink", "PtyManager", "RemoteService", "PendingOpenDir", "WindowCounter", "ToastState",
                                                       "PendingToasts", "NoticeServices", "UpdateService", "AiServices", "VoiceState"}));

  // The runtime and helpers are declared before the dispatcher, so they are destroyed after it and
  // the references its handlers hold stay valid.
  host::Runtime runtime(1);
  shell::HelperPlatform helpers;
  core::Dispatcher dispatcher(state, runtime);
  register_commands(dispatcher, helpers, runtime);
  // A non-fatal expectation with the name streamed in lets one run report each missing command.
  for (const char* name :
       {"app_quit_now", "app_quit_cancel", "window_close_now", "new_window", "set_app_icon", "take_open_dir", "toast_push", "toast_ready", "toast_layout", "toast_open",
        "dir_check", "open_external", "ime_debug_log", "select_ascii_input",
        "list_monospace_fonts", "pty_spawn", "pty_write", "pty_resize", "pty_kill", "pty_set_log_name", "pty_busy_ids",
        "pty_folder", "pty_foreground_commands", "pty_memory_stats", "termlog_append", "termlog_set_day_limit",
        "termlog_usage", "termlog_sweep", "termlog_clear", "termlog_export_text", "termlog_export_file", "screen_save",
        "screen_load", "screen_forget", "screen_sweep", "termlog_freshness", "claude_links",
        "write_config_backup", "config_backup_dir", "export_config_file", "read_iterm_arrangements",
        "stock_search", "stock_fetch_image",
        "save_background_image", "save_notify_icon", "save_dropped_file", "list_dir", "real_path", "home_folder", "tool_installed",
        "set_unread_badge", "notify_rich", "list_notify_sounds",
        "play_notify_sound", "update_check", "update_download_and_install", "set_accelerators", "remote_start", "remote_stop", "remote_status",
        "remote_reset_pairing", "remote_sessions", "remote_set_pane", "remote_notify", "remote_release_size",
        "remote_set_profiles", "remote_snapshot", "ai_generate", "ai_explain", "ai_ask",
        "ai_wallpaper", "ai_plan", "ai_warmup", "ollama_ping", "ollama_installed", "ollama_start", "set_claude_key",
        "has_claude_key", "voice_model_ready", "voice_download_model", "voice_start", "voice_stop"})
    EXPECT_TRUE(dispatcher.has(name)) << name;
  // The list above holds 82 different names, so together with the has() checks this count proves
  // that nothing unlisted was registered. A new command needs its name in the list and this number
  // raised.
  EXPECT_EQ(dispatcher.size(), 82u);
}

}  // namespace
}  // namespace ormavel::app
