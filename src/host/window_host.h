#pragma once
// The windows of one run, as the desktop host (GTK) or the browser host (WebSocket) provide them.
// Every method may be called from any thread; implementations hop to the main loop themselves.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/app_menu.h"
#include "host/bridge.h"
#include "host/toast_window.h"

namespace ormavel::host {

/// The system clipboard, or the X11 primary selection (the text last selected, pasted by a middle click).
enum class Clipboard { standard, primary };

/// What showing the app icon on the windows did.
struct ShownIcon {
  enum class Outcome {
    no_native_windows,  // a host whose windows are browser pages: nothing to show it on
    not_found,          // the icon theme has no icon by that name: nothing changed
    shown,
  } outcome = Outcome::no_native_windows;
  /// Width and height in pixels of the largest image the theme has for the icon, when known.
  std::optional<std::pair<int, int>> size;
};

/// Gets the clipboard's text, or none when it holds no text; may run later, on any thread.
using ClipboardTextReady = std::function<void(std::optional<std::string>)>;

class WindowHost : public EventSink {
 public:
  [[nodiscard]] virtual std::vector<std::string> labels() = 0;
  /// Label of the window that has the focus, if any.
  [[nodiscard]] virtual std::optional<std::string> focused_label() = 0;
  virtual bool focus(std::string_view label) = 0;
  /// Opens a window showing the page under that label; false when it exists already or fails.
  virtual bool open_window(std::string_view label) = 0;
  virtual bool close_window(std::string_view label) = 0;
  /// Closes a window whose closing the user confirmed after it asked (programs run in it); false
  /// when that window did not ask.
  virtual bool close_asked_window(std::string_view /*label*/) { return false; }
  virtual void minimize(std::string_view label) = 0;
  virtual void toggle_maximize(std::string_view label) = 0;
  virtual void start_dragging(std::string_view label) = 0;
  virtual void read_clipboard_text(Clipboard which, ClipboardTextReady done) = 0;
  virtual void write_clipboard_text(Clipboard which, std::string_view text) = 0;
  /// Asks the run loop to end (the exit request passes the run-event handler first).
  virtual void request_exit(int code) = 0;
  /// Ends the run and starts the program again (also passes the run-event handler). The latest
  /// request, this or request_exit, decides whether a held exit restarts.
  virtual void request_restart() = 0;
  /// Carries out the latest exit request as it was (a restart restarts) once the user confirmed;
  /// a plain exit when there was none. Passes the run-event handler like any request.
  virtual void resume_exit() = 0;

  // The toast window. Only the desktop host has one; without it each window's page shows the
  // cards of its own notices, and there is nothing to place.
  /// Makes sure the toast window exists, hidden until placed; an error text when it cannot be made.
  virtual std::optional<std::string> ensure_toast_window() { return std::nullopt; }
  /// Hands "toast://push" to the page that shows the cards; an error text when it is not there.
  virtual std::optional<std::string> emit_toast(std::string_view source, const Json& notice);
  /// The work area of the monitor that shows that window, else of the primary monitor.
  virtual std::optional<ScreenRect> work_area_of(std::string_view) { return std::nullopt; }
  /// Sizes, places and shows the toast window without taking the focus; an error text on failure.
  virtual std::optional<std::string> show_toast(const ScreenRect&) { return std::nullopt; }
  virtual void hide_toast() {}

  /// Rebuilds the application menu with the page's shortcuts and language; a host without a menu
  /// (the browser) has nothing to do.
  virtual void set_menu_accelerators(const AcceleratorMap&, std::string_view /*lang*/) {}

  /// Shows the named icon of the icon theme on every window, also on windows made later. Main thread.
  virtual ShownIcon show_app_icon(std::string_view) { return {}; }
};

/// Handles the application's own commands; returns false when it does not know the name.
using CommandHandler = std::function<bool(Invoke&, WindowHost&)>;

}  // namespace ormavel::host
