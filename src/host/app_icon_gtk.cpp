#include "host/app_icon_gtk.h"

#include <cstring>
#include <iostream>
#include <string>

#include "host/app_identity.h"
#include "host/app_paths.h"

namespace ormavel::host {
namespace {

/// The largest image the icon comes in: what a desktop picks for its biggest view of it.
constexpr int kLargestSize = 512;

GtkIconTheme* display_icon_theme() { return gtk_icon_theme_get_for_display(gdk_display_get_default()); }

bool on_wayland() {
  GdkDisplay* display = gdk_display_get_default();
  return display && std::strcmp(G_OBJECT_TYPE_NAME(display), "GdkWaylandDisplay") == 0;
}

/// Pixel size of the image file the theme picks for the icon's largest size.
std::optional<std::pair<int, int>> largest_image_size(GtkIconTheme* theme, const std::string& name) {
  GtkIconPaintable* icon =
      gtk_icon_theme_lookup_icon(theme, name.c_str(), nullptr, kLargestSize, 1, GTK_TEXT_DIR_NONE, GtkIconLookupFlags(0));
  if (!icon) return std::nullopt;
  std::optional<std::pair<int, int>> size;
  if (GFile* file = gtk_icon_paintable_get_file(icon)) {
    if (char* path = g_file_get_path(file)) {
      int width = 0, height = 0;
      if (gdk_pixbuf_get_file_info(path, &width, &height) && width > 0 && height > 0) size = std::pair{width, height};
      g_free(path);
    }
    g_object_unref(file);
  }
  g_object_unref(icon);
  return size;
}

}  // namespace

void use_program_icons() {
  if (const auto share = program_share_dir())
    gtk_icon_theme_add_search_path(display_icon_theme(), (*share / "icons").c_str());
  gtk_window_set_default_icon_name(std::string(kIdentifier).c_str());
}

ShownIcon show_icon_on_windows(std::string_view name, const std::vector<GtkWindow*>& windows) {
  static bool wayland_said = false;
  if (!wayland_said && on_wayland()) {
    std::cerr << "[ormavel] app icon: on Wayland the dock shows the desktop entry's icon, so the chosen icon "
                 "shows only on X11\n";
  }
  wayland_said = true;
  const std::string icon(name);
  GtkIconTheme* theme = display_icon_theme();
  if (!gtk_icon_theme_has_icon(theme, icon.c_str())) return {.outcome = ShownIcon::Outcome::not_found, .size = std::nullopt};
  // Both calls load every size of the icon again, even for the same name: only when it changes.
  if (g_strcmp0(gtk_window_get_default_icon_name(), icon.c_str()) != 0) gtk_window_set_default_icon_name(icon.c_str());
  for (GtkWindow* window : windows)
    if (g_strcmp0(gtk_window_get_icon_name(window), icon.c_str()) != 0) gtk_window_set_icon_name(window, icon.c_str());
  return {.outcome = ShownIcon::Outcome::shown, .size = largest_image_size(theme, icon)};
}

}  // namespace ormavel::host
