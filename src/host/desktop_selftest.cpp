/*
 * Runs one script from a file inside the web view and turns the outcome into an exit code. Load
 * events, the script's answer, the snapshot and the failure signals arrive as separate main-loop
 * callbacks that share one SelfTest through counted references. The finished load starts the
 * script, the script's answer may start a snapshot, and whichever path ends first calls finish.
 * From then on the over flag keeps late callbacks from reporting a second result.
 */
#include "host/desktop_selftest.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop_gobject.h"

namespace ormavel::host {
namespace {

struct SelfTest {
  GRef<WebKitWebView> view;
  std::string script;
  std::string shot_path;
  std::function<void(int)> finish;
  std::vector<gulong> handlers;
  bool running = false;  ///< the script has been started
  // Set by end before finish is called, so a nested or late ending does nothing.
  bool over = false;
};
using Test = std::shared_ptr<SelfTest>;

/// Every callback holds its own reference, so a test that ended early outlives its pending calls.
gpointer hold(const Test& test) { return new Test(test); }
// Consumes the reference made by hold, for async callbacks that run once; signal handlers can run
// again and use peek, leaving the release to their destroy notifier.
Test take(gpointer data) {
  std::unique_ptr<Test> held(static_cast<Test*>(data));
  return *held;
}
const Test& peek(gpointer data) { return *static_cast<Test*>(data); }

// Taken by value: disconnecting drops the references the handlers held, and this copy keeps the
// test alive until finish has returned. Disconnecting also breaks the cycle in which the test owns
// the view and the view's handlers own the test.
void end(Test test, int code) {
  if (test->over) return;
  test->over = true;
  for (gulong id : test->handlers) g_signal_handler_disconnect(test->view.get(), id);
  test->finish(code);
}

void fail(Test test, const std::string& message) {
  if (test->over) return;
  std::cout << "[ormavel] selftest failed: " << message << std::endl;
  end(std::move(test), 1);
}

/// Turns a GError out-parameter into a failure message and frees it.
std::string consume(GError* error) {
  std::string message = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return message;
}

void on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
  Test test = take(data);
  GError* error = nullptr;
  auto texture = adopt(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (!texture) return fail(test, "snapshot: " + consume(error));
  if (!gdk_texture_save_to_png(texture.get(), test->shot_path.c_str()))
    return fail(test, "cannot write " + test->shot_path);
  end(test, 0);
}

void on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
  Test test = take(data);
  GError* error = nullptr;
  auto value = adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (!value) return fail(test, consume(error));
  // Checked after the error branch, because consume has to free the error even when the test is
  // already over.
  if (test->over) return;
  g_autofree char* json = jsc_value_to_json(value.get(), 0);
  std::cout << "[ormavel] selftest: " << (json ? json : "null") << std::endl;
  if (test->shot_path.empty()) return end(test, 0);
  webkit_web_view_get_snapshot(test->view.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, on_snapshot, hold(test));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  Test test = peek(data);
  // A page that is replaced while the script runs would leave its answer pending for ever.
  if (test->running && event == WEBKIT_LOAD_COMMITTED)
    return fail(test, std::string("the page was left for ") + webkit_web_view_get_uri(view));
  // Only the first finished load starts the script.
  if (test->running || event != WEBKIT_LOAD_FINISHED) return;
  test->running = true;
  webkit_web_view_call_async_javascript_function(view, test->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_script_done, hold(test));
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  // WebKit reports a failed load as finished too, but by then this has ended the test and
  // disconnected on_load_changed, so the script does not start.
  fail(peek(data), std::string("cannot load ") + uri + ": " + error->message);
  return FALSE;
}

void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  fail(peek(data), "the page's process ended");
}

void connect(const Test& test, const char* signal, GCallback handler) {
  test->handlers.push_back(g_signal_connect_data(test->view.get(), signal, handler, hold(test),
                                                 [](gpointer data, GClosure*) { delete static_cast<Test*>(data); },
                                                 GConnectFlags{}));
}

}  // namespace

// Must run before the page has finished loading, since only a later load event starts the script.
// An unreadable script file calls finish before this function returns.
void attach_selftest_from_environment(WebKitWebView* view, std::function<void(int)> finish) {
  const char* script_path = std::getenv("ORMAVEL_SELFTEST_SCRIPT");
  if (!script_path || !*script_path) return;
  const char* shot = std::getenv("ORMAVEL_SELFTEST_SHOT");
  auto test = std::make_shared<SelfTest>();
  test->view = ref(view);
  test->shot_path = shot ? shot : "";
  test->finish = std::move(finish);

  g_autofree char* script = nullptr;
  if (!g_file_get_contents(script_path, &script, nullptr, nullptr))
    return fail(test, std::string("cannot read ") + script_path);
  test->script = script;
  connect(test, "load-changed", G_CALLBACK(on_load_changed));
  connect(test, "load-failed", G_CALLBACK(on_load_failed));
  connect(test, "web-process-terminated", G_CALLBACK(on_process_ended));
}

}  // namespace ormavel::host
