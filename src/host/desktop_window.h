#pragma once
// One desktop window: a GtkApplicationWindow holding one web view that shows the page,
// carries its calls to the core and receives its events.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/window_state.h"
#include "host/app_context.h"
#include "host/bridge.h"
#include "host/desktop_gobject.h"
#include "host/desktop_web_context.h"

namespace ormavel::host {

struct DesktopWindowEvents {
  std::function<void(Invoke)> invoked;  ///< a call from the page, already checked for its origin
  std::function<void()> focused;
  std::function<void(std::uint32_t id, std::uint64_t bytes)> output_acked;  ///< the page parsed that much more output
};

/// A workspace window, or the toast window: borderless, never focused, hidden until placed.
enum class DesktopWindowKind { workspace, toast };

class DesktopWindow {
 public:
  /// A window with the record's title and size, under its own label.
  DesktopWindow(GtkApplication* app, const DesktopWebContext& web, const WindowRecord& record, std::string label,
                DesktopWindowEvents events, DesktopWindowKind kind = DesktopWindowKind::workspace);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] GtkWindow* window() const { return window_.get(); }
  [[nodiscard]] WebKitWebView* view() const { return view_.get(); }

  /// Delivers an event to the page's listener, if the page has installed it.
  void emit(std::string_view event, const Json& payload);
  /// Delivers an event as emit does, then reports once whether one of the page's listeners took it:
  /// false as soon as the page has none (not loaded yet, or ended), or once `patience` has passed
  /// without an answer (the page hangs).
  void emit_heard(std::string_view event, const Json& payload, std::chrono::milliseconds patience,
                  std::function<void(bool heard)> reported);
  /// Delivers "pty://output" {id, data} with the batch already in base64.
  void emit_output(std::uint32_t id, std::string_view data_base64);
  /// Moves the window with the pointer, starting from the last button press on the page.
  void start_dragging();
  /// The window's size and state, to keep for the next run.
  [[nodiscard]] WindowGeometry geometry() const;
  /// Takes the size and state kept from an earlier run.
  void restore(const WindowGeometry& geometry);

 private:
  struct Press {
    GdkDevice* device = nullptr;  // owned by the display, lives as long as it
    int button = 0;
    double x = 0, y = 0;
    guint32 time = 0;
  };

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);
  static void on_ack_message(WebKitUserContentManager*, JSCValue* value, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  /// The window's title follows the page's.
  static void on_title_changed(GObject*, GParamSpec*, gpointer self);
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);
  static void on_pressed(GtkGestureClick* gesture, int n, double x, double y, gpointer self);

  std::string label_;
  std::string title_;  ///< shown while the page has none
  DesktopWindowEvents events_;
  GRef<GtkWindow> window_;
  GRef<WebKitWebView> view_;
  GRef<WebKitUserContentManager> content_;
  Press last_press_;
};

}  // namespace ormavel::host
