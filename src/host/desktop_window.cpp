/*
 * Builds one GTK window around a WebKit view and carries traffic both ways. Calls from the page
 * arrive as script messages, are checked for their origin, become an Invoke and are routed from an
 * idle callback; the answer returns through the main loop whichever thread gives it. Events go out
 * as short scripts that call window.__ormavelEmit if the page has defined it. Signal handlers
 * receive the raw DesktopWindow pointer, so the destructor disconnects those on the content
 * manager, the view and the window before it destroys the window.
 */
#include "host/desktop_window.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/app_menu_gtk.h"
#include "host/desktop_json.h"
#include "host/main_thread.h"
#include "host/window_buttons.h"

namespace ormavel::host {
namespace {

// The page posts to these names under window.webkit.messageHandlers; the signal details in the
// constructor are built from the same constants and have to match the registered handlers.
constexpr const char* kBridgeName = "ormavel";
constexpr const char* kAckName = "ormavelAck";
/// More than a page could hold between two acknowledgements.
constexpr double kMaxAckBytes = 1099511627776.0;

/// The page's acknowledgement [id, bytes]: both whole numbers in range, else nothing.
std::optional<std::pair<std::uint32_t, std::uint64_t>> parse_ack(JSCValue* value) {
  if (!jsc_value_is_array(value)) return std::nullopt;
  // Anything that is not a number, a missing element included, reads as -1, which the range check
  // below refuses.
  auto item = [value](guint index) {
    auto got = adopt(jsc_value_object_get_property_at_index(value, index));
    return jsc_value_is_number(got.get()) ? jsc_value_to_double(got.get()) : -1.0;
  };
  const double id = item(0), bytes = item(1);
  // The range is tested before the cast, because converting a double that does not fit the integer
  // type is undefined; NaN fails the comparisons as well. [7, 4096] passes, while 3.5 is cast to
  // 3, differs from it and is refused.
  const auto whole = [](double n, double max) { return n >= 0 && n <= max && n == static_cast<double>(static_cast<std::uint64_t>(n)); };
  if (!whole(id, 4294967295.0) || !whole(bytes, kMaxAckBytes)) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(id), static_cast<std::uint64_t>(bytes)};
}

/// A call's reply and the context its answer is built in. WebKit's objects belong to the main thread,
/// and the last holder may be a responder ending on a worker, so they are always let go on the main loop.
struct PendingReply {
  // Both members are references of their own, taken in hold_reply and given back by its deleter.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

std::shared_ptr<PendingReply> hold_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  const auto release = [](PendingReply* pending) {
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
  };
  return {new PendingReply{webkit_script_message_reply_ref(reply), static_cast<JSCContext*>(g_object_ref(context))},
          [release](PendingReply* pending) {
            // The deleter runs on whichever thread drops the last reference. Off the main thread
            // it only posts the release, so the WebKit objects are not touched there.
            if (on_main_thread()) release(pending);
            else post_to_main([release, pending] { release(pending); });
          }};
}

/// The page's promise for one call; settled on the main loop whichever thread answers.
Responder::Settle settle_on_main(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto held = hold_reply(reply, context);
  return [held](bool ok, Json value) {
    // The task carries its own copy of held, so the reply stays alive until the task has run, even
    // if the responder is gone by then.
    post_to_main([held, ok, value = std::move(value)] {
      if (!ok) {
        // A failure has to carry a JSON string; get_ref throws for any other type.
        webkit_script_message_reply_return_error_message(held->reply, value.get_ref<const std::string&>().c_str());
        return;
      }
      // The JavaScript value is built here and not by the caller, since the context may be used
      // only on the main thread.
      auto result = adopt(jsc_value_new_from_json(held->context, to_json_text(value).c_str()));
      webkit_script_message_reply_return_value(held->reply, result.get());
    });
  };
}

/// The page's call: {"cmd": name, "args": {...}}; args other than an object count as none.
bool parse_call(JSCValue* value, std::string& command, Json& args) {
  g_autofree char* text = jsc_value_to_json(value, 0);
  // Parsing without exceptions yields a discarded value for bad text, and a message with no JSON
  // form yields null; neither is an object, so both are refused on the next line.
  const Json call = text ? Json::parse(text, nullptr, false) : Json();
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) return false;
  command = call["cmd"].get<std::string>();
  args = call.value("args", Json::object());
  if (!args.is_object()) args = Json::object();
  return true;
}

/// The desktop's decoration layout: which window buttons it shows on which side.
WindowButtons desktop_window_buttons() {
  g_autofree char* layout = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-decoration-layout", &layout, nullptr);
  return window_buttons(layout ? layout : "");
}

/// The window's own title bar is left out so that the page runs to the top edge; the window
/// buttons float over the page's title bar on the sides the desktop puts them, where the page
/// leaves room for them.
GtkWidget* page_with_window_buttons(GtkWidget* view, const WindowButtons& buttons) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), view);
  // Both controls get the same layout string and each shows only its own side of it: with
  // "close:minimize,maximize" the start control shows close and the end control the other two.
  for (const auto& [side, align] : {std::pair{GTK_PACK_START, GTK_ALIGN_START}, std::pair{GTK_PACK_END, GTK_ALIGN_END}}) {
    GtkWidget* controls = gtk_window_controls_new(side);
    gtk_window_controls_set_decoration_layout(GTK_WINDOW_CONTROLS(controls), buttons.layout.c_str());
    gtk_widget_set_halign(controls, align);
    gtk_widget_set_valign(controls, GTK_ALIGN_START);
    gtk_widget_add_css_class(controls, "ormavel-window-buttons");
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls);
  }
  return overlay;
}

/// One report of whether the page heard an event: the first of its answer and the timeout wins.
struct HeardReport {
  // Empty once the report has been made, which is how settle recognises a late second outcome.
  std::function<void(bool)> reported;
  guint timeout = 0;

  // Removing the timer also deletes the reference its source held, so a caller has to hold one of
  // its own during the call. The callback is cleared before it runs, so a call to settle from
  // inside it does nothing.
  void settle(bool heard) {
    if (!reported) return;
    if (timeout) g_source_remove(std::exchange(timeout, 0));
    std::exchange(reported, nullptr)(heard);
  }
};

}  // namespace

// The order of the steps matters: the content manager gets its script and handlers before the view
// is created with it, and the view's signals are connected before the page starts to load, so that
// no early message or title is missed.
DesktopWindow::DesktopWindow(GtkApplication* app, const DesktopWebContext& web, const WindowRecord& record,
                             std::string label, DesktopWindowEvents events, DesktopWindowKind kind)
    : label_(std::move(label)), title_(record.title), events_(std::move(events)) {
  content_ = adopt(webkit_user_content_manager_new());
  // Read once and used twice, for the counts told to the page and for the controls drawn over it,
  // so that the room the page leaves matches the buttons shown.
  const WindowButtons buttons = desktop_window_buttons();
  // The page reads its label, and how many window buttons sit at each end of its title bar.
  const std::string label_script =
      "window.__ORMAVEL_LABEL__ = " + to_json_text(Json(label_)) + "; window.__ORMAVEL_WINDOW_BUTTONS__ = " +
      to_json_text(Json{{"start", buttons.start}, {"end", buttons.end}}) + ";";
  // Injected at document start, so both globals exist before the page's own scripts run, and only
  // in the top frame.
  WebKitUserScript* script =
      webkit_user_script_new(label_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), kBridgeName, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeName;
  g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(on_script_message), this);
  // Acknowledgements want no answer: a plain message handler, without a reply to settle.
  webkit_user_content_manager_register_script_message_handler(content_.get(), kAckName, nullptr);
  const std::string ack_signal = std::string("script-message-received::") + kAckName;
  g_signal_connect(content_.get(), ack_signal.c_str(), G_CALLBACK(on_ack_message), this);

  // Made with g_object_new because these three properties can be set only at construction.
  view_ = ref(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web.context(), "network-session",
                                           web.session(), "user-content-manager", content_.get(), nullptr)));
  // A fully transparent background lets the window behind show wherever the page paints nothing.
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view_.get(), &clear);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_.get(), "notify::title", G_CALLBACK(on_title_changed), this);
  g_signal_connect(view_.get(), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                     std::cerr << "[ormavel] the page of window " << static_cast<DesktopWindow*>(self)->label_
                               << " ended (reason " << reason << ")\n";
                   }),
                   this);

  GtkGesture* press = gtk_gesture_click_new();
  // Zero means any button; by default the gesture would react to the primary one only.
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
  // In the capture phase the gesture sees a press before the web view's own handlers, which could
  // otherwise claim it and leave last_press_ out of date.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
  g_signal_connect(press, "pressed", G_CALLBACK(on_pressed), this);
  gtk_widget_add_controller(GTK_WIDGET(view_.get()), GTK_EVENT_CONTROLLER(press));

  window_ = ref(GTK_WINDOW(gtk_application_window_new(app)));
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_.get()), false);  // placed below
  gtk_window_set_title(window_.get(), title_.c_str());
  gtk_window_set_default_size(window_.get(), record.width, record.height);
  // An invisible box takes the place of the title bar GTK would otherwise supply.
  GtkWidget* no_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_visible(no_title_bar, false);
  gtk_window_set_titlebar(window_.get(), no_title_bar);
  gtk_widget_add_css_class(GTK_WIDGET(window_.get()), "ormavel-window");
  g_signal_connect(window_.get(), "notify::is-active", G_CALLBACK(on_active_changed), this);
  webkit_web_view_load_uri(view_.get(), DesktopWebContext::page_url().c_str());
  // The toast holds the bare view, without window buttons or menu bar, and returns before the
  // present call below, so it stays hidden until someone else shows it.
  if (kind == DesktopWindowKind::toast) {
    gtk_window_set_child(window_.get(), GTK_WIDGET(view_.get()));
    gtk_window_set_decorated(window_.get(), false);
    gtk_window_set_resizable(window_.get(), false);
    gtk_widget_set_focusable(GTK_WIDGET(view_.get()), false);
    gtk_widget_set_can_focus(GTK_WIDGET(window_.get()), false);
    return;
  }
  gtk_window_set_child(window_.get(), below_app_menu_bar(app, page_with_window_buttons(GTK_WIDGET(view_.get()), buttons)));
  gtk_window_present(window_.get());
}

// Handlers go first, because destroying the window can still change properties they listen to, and
// they would then run on a half-destroyed object. The GRef members keep the three objects valid
// throughout these calls.
DesktopWindow::~DesktopWindow() {
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  gtk_window_destroy(window_.get());  // does nothing when the window is gone already
}

void DesktopWindow::emit(std::string_view event, const Json& payload) {
  // Name and payload are inserted as JSON text, which quotes and escapes them for the script:
  // event "x" with {"a":1} gives __ormavelEmit("x", {"a":1}). The void operator drops the
  // listener's result, since nobody waits for it.
  const std::string script = "void (typeof window.__ormavelEmit === 'function' && window.__ormavelEmit(" +
                             to_json_text(Json(event)) + ", " + to_json_text(payload) + "));";
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void DesktopWindow::emit_heard(std::string_view event, const Json& payload, std::chrono::milliseconds patience,
                               std::function<void(bool heard)> reported) {
  using Held = std::shared_ptr<HeardReport>;
  // Shared by the timer and the script's answer, each holding its own reference. With a patience
  // of 500 ms and an answer after 20 ms, settle removes the timer and reports at once; if the page
  // hangs, the timer reports false at 500 ms and a later answer finds nothing left to report.
  const auto report = std::make_shared<HeardReport>(HeardReport{std::move(reported)});
  report->timeout = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(patience.count()),
      [](gpointer data) {
        HeardReport& waiting = **static_cast<Held*>(data);
        waiting.timeout = 0;  // this source ends with the return
        waiting.settle(false);
        return G_SOURCE_REMOVE;
      },
      new Held(report), [](gpointer data) { delete static_cast<Held*>(data); });
  // Unlike in emit, the result matters here: only a listener that returns exactly true counts, and
  // a missing function makes the whole expression false.
  const std::string script = "typeof window.__ormavelEmit === 'function' && window.__ormavelEmit(" +
                             to_json_text(Json(event)) + ", " + to_json_text(payload) + ") === true;";
  webkit_web_view_evaluate_javascript(
      view_.get(), script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        // Takes over the reference made for this call. The callback uses only the report and not
        // the DesktopWindow, so an answer may arrive after that object is gone.
        const std::unique_ptr<Held> waiting(static_cast<Held*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        // A script that threw or a page whose process ended gives no value, which counts as not
        // heard.
        const bool heard = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        (*waiting)->settle(heard);
      },
      new Held(report));
}

void DesktopWindow::emit_output(std::uint32_t id, std::string_view data_base64) {
  // Built as plain text: base64 needs no escaping, and this runs for every batch of output.
  std::string script = "void (typeof window.__ormavelEmit === 'function' && window.__ormavelEmit(\"pty://output\", {\"id\":";
  // The 32 spare bytes cover what is added besides the data: at most 10 digits of the id, 9
  // characters before the data and 5 after it, 24 in all, so the string is not reallocated while
  // it grows.
  script.reserve(script.size() + data_base64.size() + 32);
  script += std::to_string(id);
  script += ",\"data\":\"";
  script += data_base64;
  script += "\"}));";
  // The length is passed along, which spares a search for the end of a possibly large script.
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

WindowGeometry DesktopWindow::geometry() const {
  WindowGeometry g{.maximized = gtk_window_is_maximized(window_.get()) != 0,
                   .fullscreen = gtk_window_is_fullscreen(window_.get()) != 0};
  // GTK keeps the default size as the size the window has when neither maximized nor fullscreen.
  gtk_window_get_default_size(window_.get(), &g.width, &g.height);
  return g;
}

void DesktopWindow::restore(const WindowGeometry& geometry) {
  // Set even for a maximized or fullscreen window: it is the size the window goes back to when it
  // leaves that state, and the one geometry reads.
  gtk_window_set_default_size(window_.get(), geometry.width, geometry.height);
  if (geometry.maximized) gtk_window_maximize(window_.get());
  if (geometry.fullscreen) gtk_window_fullscreen(window_.get());
}

void DesktopWindow::start_dragging() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  // There is no device until on_pressed has recorded a press, and no surface until the window is
  // realized; without either there is nothing to drag.
  if (!last_press_.device || !surface || !GDK_IS_TOPLEVEL(surface)) return;
  // The window system takes over the move from here, and it needs the device, button, position and
  // time of the press that began it.
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), last_press_.device, last_press_.button, last_press_.x,
                          last_press_.y, last_press_.time);
}

gboolean DesktopWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                          WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  // Checked on every message, because the handlers belong to the view and not to one particular
  // page.
  if (!is_page_url(webkit_web_view_get_uri(self->view_.get()))) {
    webkit_script_message_reply_return_error_message(reply, "calls are accepted only from the application's page");
    return TRUE;
  }
  Invoke inv;
  inv.window = self->label_;
  if (!parse_call(value, inv.command, inv.args)) {
    webkit_script_message_reply_return_error_message(reply, "a call needs a command name");
    return TRUE;
  }
  // The responder holds its own references to the reply and the context, so the command can answer
  // long after this signal has returned.
  inv.responder = Responder(settle_on_main(reply, jsc_value_get_context(value)));
  // Routed from an idle callback, outside WebKit's signal: a command may spin the loop.
  auto* pending = new std::function<void()>([invoked = self->events_.invoked, inv = std::move(inv)]() mutable {
    // The Invoke is moved out, so this closure can serve one call only; the idle source that runs
    // it removes itself afterwards.
    invoked(std::move(inv));
  });
  // The closure holds a copy of the invoked callback and no pointer to the window, so it does not
  // depend on the window still existing. The destroy notifier frees it once the source is removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer fn) {
        (*static_cast<std::function<void()>*>(fn))();
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer fn) { delete static_cast<std::function<void()>*>(fn); });
  // TRUE tells WebKit that the reply is taken care of, even though it may be settled later.
  return TRUE;
}

void DesktopWindow::on_ack_message(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  if (!is_page_url(webkit_web_view_get_uri(self->view_.get())) || !self->events_.output_acked) return;
  // Handled directly inside the signal, unlike a call; a malformed acknowledgement is dropped
  // without notice, as the page expects no answer.
  if (const auto ack = parse_ack(value)) self->events_.output_acked(ack->first, ack->second);
}

gboolean DesktopWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Links and redirects that leave the application's scheme are ignored, so the page shown
      // stays in place.
      if (is_page_url(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Covers window.open and links with a new target; no second view is created for them.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      // Other decisions, such as those about a response, are left to WebKit's default handling.
      return FALSE;
  }
}

void DesktopWindow::on_title_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  const char* title = webkit_web_view_get_title(self->view_.get());
  // A null or empty page title brings back the title from the window's record.
  gtk_window_set_title(self->window_.get(), title && *title ? title : self->title_.c_str());
}

void DesktopWindow::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  // The property changes when focus is gained and when it is lost; only the gain is reported.
  if (gtk_window_is_active(self->window_.get()) && self->events_.focused) self->events_.focused();
}

// Remembers each press for start_dragging, which needs it after this handler has returned. The
// position is converted from view to window and then to surface coordinates: a press at (10, 5) in
// a view placed 30 below the window's top, with a surface transform of (12, 12), is (10, 35) in
// the window and is stored as (22, 47).
void DesktopWindow::on_pressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  auto* controller = GTK_EVENT_CONTROLLER(gesture);
  graphene_point_t in_view = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y)), in_window;
  // Fails when view and window share no widget tree; the earlier press is then kept.
  if (!gtk_widget_compute_point(GTK_WIDGET(self->view_.get()), GTK_WIDGET(self->window_.get()), &in_view,
                                &in_window))
    return;
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(self->window_.get()), &dx, &dy);
  self->last_press_ = Press{.device = gtk_event_controller_get_current_event_device(controller),
                            .button = static_cast<int>(gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture))),
                            .x = in_window.x + dx,
                            .y = in_window.y + dy,
                            .time = gtk_event_controller_get_current_event_time(controller)};
}

}  // namespace ormavel::host
