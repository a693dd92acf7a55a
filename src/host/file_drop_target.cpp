#include "host/file_drop_target.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "codec/base64.h"

namespace ormavel::host {
namespace {

struct GFreeChars {
  void operator()(char* text) const { g_free(text); }
};
using OwnedChars = std::unique_ptr<char, GFreeChars>;

Json point(double x, double y) { return Json{{"x", x}, {"y", y}}; }

const FileDropEvents& emit_of(gpointer data) { return *static_cast<FileDropEvents*>(data); }

GdkDragAction on_hover(GtkDropTarget*, double x, double y, gpointer data) {
  emit_of(data)("drop://hover", point(x, y));
  return GDK_ACTION_COPY;
}

void on_leave(GtkDropTarget*, gpointer data) { emit_of(data)("drop://leave", Json::object()); }

/// Files without a local path (a remote folder GIO cannot mount) are left out: a shell cannot open them.
Json local_addresses(GdkFileList* files) {
  Json uris = Json::array();
  GSList* list = gdk_file_list_get_files(files);
  for (GSList* item = list; item != nullptr; item = item->next) {
    const OwnedChars path(g_file_get_path(G_FILE(item->data)));
    if (!path) continue;
    // Encoded from the path's bytes, so a name that is not UTF-8 reaches the page whole.
    if (const OwnedChars uri(g_filename_to_uri(path.get(), nullptr, nullptr)); uri) uris.push_back(uri.get());
  }
  g_slist_free(list);
  return uris;
}

std::string png_base64(GdkTexture* picture) {
  GBytes* png = gdk_texture_save_to_png_bytes(picture);
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(png, &size));
  std::string text = codec::base64_encode(std::span(bytes, size));
  g_bytes_unref(png);
  return text;
}

gboolean on_drop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
  Json payload = point(x, y);
  if (G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    payload["uris"] = local_addresses(static_cast<GdkFileList*>(g_value_get_boxed(value)));
    emit_of(data)("drop://files", payload);
  } else {
    payload["png"] = png_base64(GDK_TEXTURE(g_value_get_object(value)));
    emit_of(data)("drop://picture", payload);
  }
  return TRUE;
}

}  // namespace

void take_file_drops(GtkWidget* view, FileDropEvents emit) {
  auto* held = new FileDropEvents(std::move(emit));
  GtkDropTarget* target = gtk_drop_target_new(G_TYPE_INVALID, GDK_ACTION_COPY);
  std::array<GType, 2> taken{GDK_TYPE_FILE_LIST, GDK_TYPE_TEXTURE};  // in this order of preference
  gtk_drop_target_set_gtypes(target, taken.data(), taken.size());
  g_object_set_data_full(G_OBJECT(target), "ormavel-file-drops", held,
                         [](gpointer data) { delete static_cast<FileDropEvents*>(data); });
  // Ahead of the web view's own drop handling, which gives the page neither paths nor pictures.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  g_signal_connect(target, "enter", G_CALLBACK(on_hover), held);
  g_signal_connect(target, "motion", G_CALLBACK(on_hover), held);
  g_signal_connect(target, "leave", G_CALLBACK(on_leave), held);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), held);
  gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(target));
}

}  // namespace ormavel::host
