#include "host/desktop_clipboard.h"

#include <gtk/gtk.h>

#include <functional>
#include <future>
#include <memory>

#include "host/main_thread.h"

namespace ormavel::host {
namespace {

using TextReady = std::function<void(std::optional<std::string>)>;

GdkClipboard* clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gdk_display_get_clipboard(display) : nullptr;
}

/// Main thread only; done runs later from the loop (never before this returns).
void start_read(TextReady done) {
  GdkClipboard* board = clipboard();
  if (!board) return done(std::nullopt);
  gdk_clipboard_read_text_async(
      board, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<TextReady> ready(static_cast<TextReady*>(data));
        g_autofree char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        (*ready)(text ? std::optional<std::string>(text) : std::nullopt);
      },
      new TextReady(std::move(done)));
}

}  // namespace

std::optional<std::string> read_desktop_clipboard_text() {
  if (!on_main_thread()) {
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answer = promise->get_future();
    post_to_main([promise] { start_read([promise](auto text) { promise->set_value(std::move(text)); }); });
    return answer.get();
  }
  // On the main thread the answer can only arrive through the loop itself, so a nested loop runs
  // until it does (the way modal dialogs wait); other queued work runs meanwhile.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<std::string> text;
  bool done = false;
  start_read([&](std::optional<std::string> t) {
    text = std::move(t);
    done = true;
    g_main_loop_quit(loop);
  });
  if (!done) g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return text;
}

void write_desktop_clipboard_text(std::string_view text) {
  post_to_main([text = std::string(text)] {
    if (GdkClipboard* board = clipboard()) gdk_clipboard_set_text(board, text.c_str());
  });
}

}  // namespace ormavel::host
