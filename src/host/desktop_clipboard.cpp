/*
 * Hands each clipboard request to the main loop, where GDK is used; a read then continues
 * asynchronously and ends in its callback, while a write is a single call.
 */
#include "host/desktop_clipboard.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "host/main_thread.h"

namespace ormavel::host {
namespace {

/// Main thread only.
GdkClipboard* clipboard(Clipboard which) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  return which == Clipboard::primary ? gdk_display_get_primary_clipboard(display) : gdk_display_get_clipboard(display);
}

}  // namespace

void read_desktop_clipboard_text(Clipboard which, ClipboardTextReady done) {
  post_to_main([which, done = std::move(done)]() mutable {
    GdkClipboard* board = clipboard(which);
    if (!board) return done(std::nullopt);
    gdk_clipboard_read_text_async(
        board, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Takes back ownership of the callback allocated for this read, so it is freed once it
          // has been called.
          std::unique_ptr<ClipboardTextReady> ready(static_cast<ClipboardTextReady*>(data));
          // A failed read gives null, which reaches the caller as no text; the error itself is not
          // kept.
          g_autofree char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
          (*ready)(text ? std::optional<std::string>(text) : std::nullopt);
        },
        new ClipboardTextReady(std::move(done)));
  });
}

void write_desktop_clipboard_text(Clipboard which, std::string_view text) {
  // Copies the text, since the caller's view may no longer be valid when the main loop runs this.
  post_to_main([which, text = std::string(text)] {
    if (GdkClipboard* board = clipboard(which)) gdk_clipboard_set_text(board, text.c_str());
  });
}

}  // namespace ormavel::host
