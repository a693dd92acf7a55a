// The desktop host: one GtkApplication (single instance over D-Bus; without a session bus GLib
// runs it as a lone instance) with one window and web view per window label, and the exit and
// restart requests of the run.
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "codec/base64.h"
#include "host/app_icon_gtk.h"
#include "host/app_menu_gtk.h"
#include "host/app_menu_routing.h"
#include "host/close_question_gtk.h"
#include "host/desktop_clipboard.h"
#include "host/desktop_selftest.h"
#include "host/desktop_web_context.h"
#include "host/desktop_window.h"
#include "host/file_drop_target.h"
#include "host/gesture_controllers.h"
#include "host/host_config.h"
#include "host/invoke_router.h"
#include "host/main_thread.h"
#include "host/restart_program.h"
#include "host/scoped_files.h"
#include "host/toast_window_x11.h"
#include "host/window_renderer.h"

namespace ormavel::host {
namespace {

using namespace std::chrono_literals;

/// How long a window's page may take to take its close question before the window asks itself:
/// far more than a page that runs needs, short enough for a user waiting on a hung one.
constexpr auto kPageAnswerPatience = 5s;

// Transparent, so that a profile's background opacity lets the desktop show through. The window
// buttons are drawn as their own dark discs with light marks (and a faint light ring), so they
// stand out on light and on dark title bars alike; their size and spacing are the ones the page's
// 36-point title bar leaves room for (28 points a button, 12 more at the edge).
constexpr const char* kStyle = R"css(
window.ormavel-window, window.ormavel-window > overlay { background: transparent; }
windowcontrols.ormavel-window-buttons { margin: 7px 8px 0 8px; border-spacing: 6px; }
windowcontrols.ormavel-window-buttons > button,
windowcontrols.ormavel-window-buttons > button:hover,
windowcontrols.ormavel-window-buttons > button:active,
windowcontrols.ormavel-window-buttons > button:backdrop {
  min-width: 22px; min-height: 22px; padding: 0; margin: 0;
  background: none; border: none; box-shadow: none; outline: none;
}
windowcontrols.ormavel-window-buttons > button > image,
windowcontrols.ormavel-window-buttons > button:backdrop > image {
  padding: 3px; border-radius: 50%; background-color: #3b4150; color: #f4f6fb;
  box-shadow: 0 0 0 1px rgba(255, 255, 255, 0.3);
}
windowcontrols.ormavel-window-buttons > button:hover > image { background-color: #58627a; }
windowcontrols.ormavel-window-buttons > button:active > image { background-color: #6e7a94; }
windowcontrols.ormavel-window-buttons > button.close:hover > image,
windowcontrols.ormavel-window-buttons > button.close:active > image { background-color: #c8342a; }
)css";

void install_style() {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyle, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

class DesktopHost final : public WindowHost {
 public:
  DesktopHost(HostConfig& config, int argc, char** argv)
      : config_(config), argc_(argc), argv_(argv), router_(*this, config.commands, config.context) {}

  int run() {
    bind_main_thread();
    // The windows' class (WM_CLASS "ormavel" on X11) whatever the program file is called: the
    // desktop entry's StartupWMClass names it.
    g_set_prgname("ormavel");
    // Read by GTK as each window is realized; the pane shells inherit it, which suits GTK programs
    // started there on the same GPU-less machine.
    if (const auto renderer = window_renderer(g_getenv("GSK_RENDERER"), "/dev/dri"))
      g_setenv("GSK_RENDERER", renderer->c_str(), TRUE);
    app_ = adopt(gtk_application_new(config_.context.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
    g_signal_connect(app_.get(), "command-line", G_CALLBACK(on_command_line), this);
    g_signal_connect(app_.get(), "shutdown", G_CALLBACK(on_shutdown), this);
    g_signal_connect(app_.get(), "window-removed", G_CALLBACK(on_window_removed), this);
    const int status = g_application_run(G_APPLICATION(app_.get()), argc_, argv_);
    app_.reset();
    if (!started_) return status;  // a later launch that handed its arguments over
    if (restart_) {
      exec_restart(argv_);
      std::cerr << "[ormavel] cannot restart: " << std::strerror(errno) << '\n';
      return 1;
    }
    return exit_code_;
  }

  // Kept apart from the windows, so any thread may ask without waiting for the main loop (which
  // may have ended).
  std::vector<std::string> labels() override {
    std::lock_guard lock(labels_mutex_);
    return labels_;
  }

  std::optional<std::string> focused_label() override {
    return call_on_main([this]() -> std::optional<std::string> {
      for (const auto& [label, window] : windows_)
        if (gtk_window_is_active(window->window())) return label;
      return std::nullopt;
    });
  }

  bool focus(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) { gtk_window_present(w.window()); });
  }

  bool open_window(std::string_view label) override {
    return call_on_main([this, label = std::string(label)] {
      if (!started_ || ending_ || windows_.contains(label)) return false;
      add_window(label);
      return true;
    });
  }

  bool close_window(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) { gtk_window_close(w.window()); });
  }

  bool close_asked_window(std::string_view label) override {
    return call_on_main([this, label = std::string(label)] { return close_confirmed(label); });
  }

  void minimize(std::string_view label) override {
    later_on_window(label, [](DesktopWindow& w) { gtk_window_minimize(w.window()); });
  }

  void toggle_maximize(std::string_view label) override {
    later_on_window(label, [](DesktopWindow& w) {
      if (gtk_window_is_maximized(w.window()))
        gtk_window_unmaximize(w.window());
      else
        gtk_window_maximize(w.window());
    });
  }

  void start_dragging(std::string_view label) override {
    later_on_window(label, [](DesktopWindow& w) { w.start_dragging(); });
  }

  void read_clipboard_text(Clipboard which, ClipboardTextReady done) override {
    read_desktop_clipboard_text(which, std::move(done));
  }
  void write_clipboard_text(Clipboard which, std::string_view text) override { write_desktop_clipboard_text(which, text); }

  void request_exit(int code) override {
    post_to_main([this, code] {
      restart_ = false;
      exit_unless_held(code);
    });
  }

  void request_restart() override {
    post_to_main([this] {
      // Stays pending when held, until a later plain exit request replaces it.
      restart_ = true;
      exit_unless_held(0);
    });
  }

  void resume_exit() override {
    post_to_main([this] { exit_unless_held(0); });
  }

  void emit_to(std::string_view label, std::string_view event, const Json& payload) override {
    later_on_window(label, [event = std::string(event), payload](DesktopWindow& w) { w.emit(event, payload); });
  }

  // One page per window: the page instance does not narrow it further.
  void send_output(std::string_view label, std::string_view, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override {
    // Encoded here, on the pump's thread, so the main loop only hands the text to the page.
    later_on_window(label, [id, data = codec::base64_encode(bytes)](DesktopWindow& w) { w.emit_output(id, data); });
  }

  std::optional<std::string> ensure_toast_window() override {
    return call_on_main([this]() -> std::optional<std::string> {
      if (toast_) return std::nullopt;
      std::optional<std::string> why = toast_display_unsupported();
      if (!why && (!started_ || ending_)) why = "the application is not running";
      if (why) {
        std::string message = "通知の窓を作れませんでした: " + *why;
        if (!toast_refusal_said_) std::cerr << message << '\n';
        toast_refusal_said_ = true;
        return message;
      }
      DesktopWindowEvents events;
      events.invoked = [this](Invoke inv) { router_.route(std::move(inv)); };
      toast_ = std::make_unique<DesktopWindow>(app_.get(), *web_, WindowRecord{"toast", "Ormavel", 360, 80}, "toast",
                                               std::move(events), DesktopWindowKind::toast);
      update_labels();
      return std::nullopt;
    });
  }

  std::optional<std::string> emit_toast(std::string_view, const Json& notice) override {
    return call_on_main([this, notice]() -> std::optional<std::string> {
      if (!toast_) return "no window labelled toast";
      toast_->emit("toast://push", notice);
      return std::nullopt;
    });
  }

  std::optional<ScreenRect> work_area_of(std::string_view label) override {
    return call_on_main([this, label = std::string(label)] {
      auto it = windows_.find(label);
      return toast_work_area(it == windows_.end() ? nullptr : it->second->window());
    });
  }

  std::optional<std::string> show_toast(const ScreenRect& frame) override {
    return call_on_main([this, frame]() -> std::optional<std::string> {
      if (!toast_) return "no window labelled toast";
      show_toast_window(toast_->window(), frame);
      return std::nullopt;
    });
  }

  void hide_toast() override {
    post_to_main([this] {
      if (toast_) gtk_widget_set_visible(GTK_WIDGET(toast_->window()), false);
    });
  }

  ShownIcon show_app_icon(std::string_view name) override {
    std::vector<GtkWindow*> windows;
    for (const auto& [label, window] : windows_) windows.push_back(window->window());
    if (toast_) windows.push_back(toast_->window());
    return show_icon_on_windows(name, windows);
  }

  void set_menu_accelerators(const AcceleratorMap& accels, std::string_view lang) override {
    post_to_main([this, menu = build_app_menu(accels, lang), lang = std::string(lang)] {
      lang_ = lang;
      if (menu_) menu_->rebuild(menu);
    });
  }

  void emit_all(std::string_view event, const Json& payload) override {
    post_to_main([this, event = std::string(event), payload] {
      for (auto& [label, window] : windows_) window->emit(event, payload);
    });
  }

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto* self = static_cast<DesktopHost*>(data);
    if (!self->started_) {
      self->start();
      return 0;
    }
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    if (self->config_.on_second_instance) self->config_.on_second_instance(*self, std::move(args));
    return 0;
  }

  static void on_shutdown(GApplication* app, gpointer data) {
    auto* self = static_cast<DesktopHost*>(data);
    self->ending_ = true;
    // Windows closed by the exit itself are not reported.
    g_signal_handlers_disconnect_by_func(app, reinterpret_cast<gpointer>(on_window_removed), data);
    if (self->sigterm_source_) g_source_remove(std::exchange(self->sigterm_source_, 0));
    if (self->started_ && self->config_.on_loop_ended) self->config_.on_loop_ended();
    for (const auto& [label, window] : self->windows_) self->window_state_->put(label, window->geometry());
    self->windows_.clear();
    self->toast_.reset();
    self->update_labels();
  }

  /// A window leaves the application when it is destroyed (closed by the user or the program).
  static void on_window_removed(GtkApplication*, GtkWindow* window, gpointer data) {
    auto* self = static_cast<DesktopHost*>(data);
    for (const auto& [label, w] : self->windows_)
      if (w->window() == window) return self->window_gone(std::string(label));
    if (self->toast_ && self->toast_->window() == window) {
      self->toast_.reset();
      self->update_labels();
    }
  }

  void start() {
    started_ = true;
    // The application's own session bus connection: losing that bus must not end the program either.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()))) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    web_.emplace(config_.assets, resolve_files_scope(config_.context.asset_scope));
    window_state_.emplace(WindowStateFile::default_file());
    install_style();
    menu_.emplace(app_.get(), config_.context.version, [this](std::string_view id) {
      route_menu_choice(*this, id, [this](std::string_view label) {
        DesktopWindow* window = find(label);
        return window && is_page_url(webkit_web_view_get_uri(window->view()));
      });
    });
    use_program_icons();
    // The run ends on an exit request (the last window closing makes one), not on its own.
    g_application_hold(G_APPLICATION(app_.get()));
    // SIGTERM is an exit request like any other: held while shells run programs, so the page asks.
    sigterm_source_ = g_unix_signal_add(
        SIGTERM,
        [](gpointer self) -> gboolean {
          static_cast<DesktopHost*>(self)->request_exit(0);
          return G_SOURCE_CONTINUE;
        },
        this);
    DesktopWindow& main = add_window(config_.context.main_window.label);
    attach_selftest_from_environment(main.view(), [this](int code) { end_loop(code); });
    if (config_.on_ready) config_.on_ready(*this);
  }

  DesktopWindow& add_window(const std::string& label) {
    DesktopWindowEvents events{
        .invoked = [this](Invoke inv) { router_.route(std::move(inv)); },
        .focused =
            [this, label] {
              if (config_.on_window_focused) config_.on_window_focused(*this, label);
            },
        .output_acked =
            [this, label](std::uint32_t id, std::uint64_t bytes) {
              if (config_.on_output_ack) config_.on_output_ack(label, id, bytes);
            },
    };
    // Extra windows are made like the main one.
    auto window =
        std::make_unique<DesktopWindow>(app_.get(), *web_, config_.context.main_window, label, std::move(events));
    if (auto kept = window_state_->get(label)) window->restore(*kept);
    keep_f10_for_page(window->window(), GTK_WIDGET(window->view()));
    watch_gestures(GTK_WIDGET(window->view()),
                   {.to_focused = [this](std::string_view event,
                                         const std::string& payload) { emit_to_focused_or_all(*this, event, payload); },
                    .to_this_window = [this, label](const std::string& point) {
                      emit_to(label, "gesture://ctrl-double", point);
                    }});
    take_file_drops(GTK_WIDGET(window->view()),
                    [this, label](std::string_view event, const Json& payload) { emit_to(label, event, payload); });
    g_signal_connect_data(window->window(), "close-request", G_CALLBACK(on_close_request),
                          new ClosingWindow{this, label},
                          [](gpointer data, GClosure*) { delete static_cast<ClosingWindow*>(data); },
                          GConnectFlags(0));
    DesktopWindow& added = *windows_.insert_or_assign(label, std::move(window)).first->second;
    update_labels();
    return added;
  }

  void update_labels() {
    std::lock_guard lock(labels_mutex_);
    labels_.clear();
    for (const auto& [label, window] : windows_) labels_.push_back(label);
    if (toast_) labels_.push_back(toast_->label());
  }

  /// A workspace window or the toast window.
  DesktopWindow* find(std::string_view label) {
    if (auto it = windows_.find(label); it != windows_.end()) return it->second.get();
    return toast_ && toast_->label() == label ? toast_.get() : nullptr;
  }

  struct ClosingWindow {
    DesktopHost* host;
    std::string label;
  };

  static gboolean on_close_request(GtkWindow*, gpointer data) {
    auto* closing = static_cast<ClosingWindow*>(data);
    return closing->host->may_close(closing->label) ? FALSE : TRUE;
  }

  /// Closing the last window is an exit request: it stays open while that is held (the page asks
  /// first). Another window stays open while closing it would stop programs, until the user
  /// confirms. A window that closes keeps its size and state for the next run.
  bool may_close(const std::string& label) {
    if (windows_.size() == 1 && !ending_) {
      restart_ = false;
      if (config_.should_hold_exit && config_.should_hold_exit(*this)) return false;
    } else if (!ending_ && !confirmed_close_.contains(label) && config_.programs_stopped_by_closing) {
      auto programs = config_.programs_stopped_by_closing(label);
      if (!programs.empty()) {
        ask_before_closing(label, std::move(programs));
        return false;
      }
    }
    remember(label);
    return true;
  }

  /// The page asks, in the user's language and naming the programs; a page that cannot (not
  /// loaded, ended, hung) leaves the question to the window itself, so that nothing closes unasked.
  void ask_before_closing(const std::string& label, std::vector<std::string> programs) {
    DesktopWindow* window = find(label);
    if (!window) return;
    asked_close_.insert(label);
    window->emit_heard("window://close-requested", Json(programs), kPageAnswerPatience,
                       [this, label, programs](bool heard) {
                         if (!heard) ask_natively(label, programs);
                       });
  }

  void ask_natively(const std::string& label, const std::vector<std::string>& programs) {
    DesktopWindow* window = find(label);
    if (!window || !native_question_open_.insert(label).second) return;
    ask_to_close_natively(window->window(), programs, lang_, [this, label](bool close) {
      native_question_open_.erase(label);
      if (close) close_confirmed(label);
    });
  }

  /// Closes a window that asked, once the user said so; false for a window that did not ask.
  bool close_confirmed(const std::string& label) {
    DesktopWindow* window = asked_close_.contains(label) ? find(label) : nullptr;
    if (!window) return false;
    confirmed_close_.insert(label);
    gtk_window_close(window->window());
    return true;
  }

  void remember(const std::string& label) {
    if (auto it = windows_.find(label); it != windows_.end()) window_state_->put(label, it->second->geometry());
  }

  void window_gone(std::string label) {
    windows_.erase(label);
    asked_close_.erase(label);
    confirmed_close_.erase(label);
    native_question_open_.erase(label);
    update_labels();
    if (config_.on_window_destroyed) config_.on_window_destroyed(*this, label);
    if (windows_.empty()) exit_unless_held(0);
  }

  void exit_unless_held(int code) {
    if (ending_) return;
    if (config_.should_hold_exit && config_.should_hold_exit(*this)) return;
    end_loop(code);
  }

  void end_loop(int code) {
    if (ending_) return;  // the first ending decides the status
    ending_ = true;
    exit_code_ = code;
    g_application_quit(G_APPLICATION(app_.get()));
  }

  /// Runs fn on the window's main-loop side and waits; false when there is no such window.
  template <typename Fn>
  bool on_window(std::string_view label, Fn fn) {
    return call_on_main([this, label = std::string(label), fn] {
      DesktopWindow* window = find(label);
      if (!window) return false;
      fn(*window);
      return true;
    });
  }

  template <typename Fn>
  void later_on_window(std::string_view label, Fn fn) {
    post_to_main([this, label = std::string(label), fn = std::move(fn)] {
      if (DesktopWindow* window = find(label)) fn(*window);
    });
  }

  HostConfig& config_;
  int argc_;
  char** argv_;
  InvokeRouter router_;
  GRef<GtkApplication> app_;
  std::optional<DesktopWebContext> web_;
  std::optional<WindowStateFile> window_state_;
  std::optional<DesktopAppMenu> menu_;  // the menu bar of every workspace window
  std::map<std::string, std::unique_ptr<DesktopWindow>, std::less<>> windows_;  // the workspace windows
  std::unique_ptr<DesktopWindow> toast_;  // made on the first notice, lives until the run ends
  bool toast_refusal_said_ = false;
  std::string lang_;  // the page's language, for the window's own questions
  std::set<std::string, std::less<>> asked_close_;           // windows that asked before closing
  std::set<std::string, std::less<>> confirmed_close_;       // ...and whose user said to close
  std::set<std::string, std::less<>> native_question_open_;  // windows showing their own question
  std::mutex labels_mutex_;
  std::vector<std::string> labels_;  // the keys of windows_
  bool started_ = false;
  bool ending_ = false;
  bool restart_ = false;  // what the latest exit request asked for
  int exit_code_ = 0;
  guint sigterm_source_ = 0;
};

}  // namespace

int run_desktop(HostConfig& config, int argc, char** argv) {
  DesktopHost host(config, argc, argv);
  return host.run();
}

}  // namespace ormavel::host
