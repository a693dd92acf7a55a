/*
 * Starts the application, connects its services to the host through callbacks, runs the desktop
 * window or the page server, and returns the exit status. Arguments are checked first, so help,
 * version and errors end the run before anything is set up; then come the move of older settings,
 * the daemon link, the managed state, the commands and the context. Most HostConfig callbacks
 * refer to locals of run, so the host may call them only until run returns.
 */
#include "app/run.h"

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "app/app_context.h"
#include "app/launch_mode.h"
#include "app/open_dir.h"
#include "app/quit.h"
#include "app/startup.h"
#include "app/window_counter.h"
#include "core/dispatcher.h"
#include "core/managed_state.h"
#include "files/data_move.h"
#include "files/drops.h"
#include "host/app_icon.h"
#include "host/app_identity.h"
#include "host/app_paths.h"
#include "host/host_config.h"
#include "host/runtime.h"
#include "platform/notice_services.h"
#include "platform/sound_library.h"
#include "pty/daemon_link.h"
#include "pty/process_queries.h"
#include "pty/pty_io.h"
#include "pty/pty_manager.h"
#include "remote/remote_service.h"
#include "shell/shell_helper_commands.h"
#include "update/update_service.h"
#include "update/update_settings.h"
#include "voice/voice_state.h"

namespace ormavel::app {
namespace {

/// Busy sessions, asked by the quit confirmation.
std::size_t busy_session_count(const core::ManagedState& state) {
  return pty::io::busy_ids(state.get<pty::PtyManager>()).size();
}

// Called from on_ready with the arguments of this launch; those of a later launch go through
// on_second_instance instead.
void app_setup(const std::vector<std::string>& args, core::ManagedState& state) {
  capture_cold_start(args, state.get<PendingOpenDir>());
  files::prune_drops_on_start(host::app_data_dir());
  platform::sounds::install_own_sounds();
}

}  // namespace

int run(int argc, char** argv) {
  // A write to a socket or terminal whose peer has gone must fail, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // One copy of the arguments serves the launch parser, the folder capture and the browser host,
  // while the desktop host gets the raw argc and argv.
  const std::vector<std::string> args(argv, argv + argc);

  LaunchMode mode;
  // A variable that is set but empty still counts as a display, since getenv then returns a
  // non-null pointer.
  if (auto error = parse_launch_mode(args, std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"), mode)) {
    std::cerr << "[ormavel] " << *error << '\n';
    return 2;
  }
  if (mode.answer == LaunchMode::Answer::usage) {
    std::cout << usage_text("ormavel");
    return 0;
  }
  if (mode.answer == LaunchMode::Answer::version) {
    std::cout << "ormavel " << host::kVersion << '\n';
    return 0;
  }

  // Before anything can create the new folders under the current identifier.
  if (const auto moved = files::migrate_home(); moved > 0)
    std::cerr << "[ormavel] 以前の設定を新しい置き場へ引き継ぎました（" << moved << " 件）\n";

  // The daemon link comes first and alone; it connects on the first persistent session.
  const auto daemon_link = std::make_shared<pty::DaemonLink>();
  // The link is set here before register_managed_state receives the same pointer, so code that
  // goes through LINK and code that goes through the state share one link.
  pty::daemon::LINK.set(daemon_link);
  // Declared ahead of the runtime, the dispatcher and the config, so it is destroyed after them.
  // The dispatcher and the callbacks refer to it, so keep this order.
  core::ManagedState state;
  register_managed_state(state, daemon_link);

  host::Runtime runtime;
  shell::HelperPlatform helper_platform;
  core::Dispatcher dispatcher(state, runtime);
  register_commands(dispatcher, helper_platform, runtime);

  const auto context = build_app_context_on_context_thread();
  if (!context) {
    std::cerr << "[ormavel] アプリケーションの設定を組み立てられませんでした\n";
    // A status of its own: 2 already stands for a refused argument and for a build without the
    // desktop window.
    return 101;
  }
  // The update source comes from the context, so this has to wait until the context is known to
  // exist.
  state.get<update::UpdateService>().configure(update::update_source(context->updater, context->version),
                                               update::install_prefix());

  host::HostConfig config;
  config.context = *context;
  // config.context is a copy, so adding the notice function here leaves the context built above
  // unchanged.
  config.context.plain_notice = [&state](const std::string& title, const std::string& body, const std::string& sound) {
    return state.get<platform::NoticeServices>().notify_plain(title, body, sound);
  };
  config.runtime = &runtime;
  config.commands = [&dispatcher](host::Invoke& inv, host::WindowHost& windows) {
    return dispatcher.dispatch(inv, windows);
  };
  config.on_ready = [&](host::WindowHost& windows) {
    app_setup(args, state);
    // The event target is set before autostart, so whatever the service reports while starting
    // already has windows to go to.
    state.get<remote::RemoteService>().set_events(&windows);
    state.get<remote::RemoteService>().autostart();
    host::app_icon::show_at_start(windows);
  };
  config.on_window_focused = [](host::WindowHost& windows, std::string_view) { host::app_icon::show(windows); };
  // The shells end with the run; their threads stop before the windows they emit to go. The daemon
  // and its sessions go on; only the link's reader stops.
  config.on_loop_ended = [&state, &daemon_link] {
    // daemon_link is captured by reference here, unlike in the callbacks that copy the pointer, so
    // this must run before run returns.
    state.get<remote::RemoteService>().shut_down();
    state.get<pty::PtyManager>().shut_down();
    daemon_link->shut_down();
    state.get<update::UpdateService>().shut_down();
    state.get<ai::AiServices>().threads().shut_down();
    state.get<voice::VoiceState>().threads().shut_down();
  };
  config.should_hold_exit = [&state](host::WindowHost& windows) {
    // The count is passed as a function because it is not always needed: after a confirmed quit
    // the check returns without calling it.
    return quit::should_ask_before_quit(windows, [&state] { return busy_session_count(state); });
  };
  config.held_exit = [&state](host::WindowHost& windows) {
    return quit::held_exit(windows, [&state] { return busy_session_count(state); });
  };
  config.programs_stopped_by_closing = [&state](std::string_view label) {
    return pty::io::programs_of_window(state.get<pty::PtyManager>(), label);
  };
  config.on_window_destroyed = [&state, daemon_link](host::WindowHost&, std::string_view label) {
    // The shells, the daemon link and the notice badge each keep something under this label, so
    // each has to be told that the window is gone.
    pty::kill_for_window(state.get<pty::PtyManager>(), label);
    daemon_link->drop_window(label);
    state.get<platform::NoticeServices>().badge().forget(label);
  };
  // A browser page that closed (and did not come back within the grace) ends the shells it owned.
  config.on_page_closed = [&state](host::WindowHost&, std::string_view label, std::string_view page) {
    pty::kill_for_page(state.get<pty::PtyManager>(), label, page);
  };
  config.on_output_ack = [&state, daemon_link](std::string_view label, std::uint32_t id, std::uint64_t bytes) {
    // The link is asked first, and only when it returns false does the acknowledgement go to the
    // PtyManager. The same bytes are therefore not credited on both sides.
    if (!daemon_link->grant_output(label, id, bytes)) pty::grant_output(state.get<pty::PtyManager>(), label, id, bytes);
  };
  // The label is made inside a function because next_label uses up a number with each call; a
  // launch that only brings a window forward must not consume one.
  config.on_second_instance = [&state](host::WindowHost& windows, std::vector<std::string> later_args) {
    on_second_instance(windows, state.get<PendingOpenDir>(), later_args,
                       [&] { return state.get<WindowCounter>().next_label(windows.labels()); });
  };

  int status = 0;
  if (mode.browser) {
    std::error_code ignored;
    // If the current folder cannot be read, current_path returns an empty path and the error is
    // dropped; a relative --open-dir folder then stays relative and the run still starts.
    status = host::run_browser(config, with_absolute_open_dir(args, std::filesystem::current_path(ignored)), mode.port,
                               mode.port_given);
  } else {
#ifdef ORMAVEL_HAVE_DESKTOP
    status = host::run_desktop(config, argc, argv);
#else
    std::cerr << "[ormavel] built without the desktop window; use --serve\n";
    status = 2;
#endif
  }
  // Stopped by hand while the dispatcher, the config and the state still exist. Left to its
  // destructor, the runtime would outlive the dispatcher and the config, which are declared after
  // it and so destroyed first.
  runtime.stop();
  return status;
}

}  // namespace ormavel::app
