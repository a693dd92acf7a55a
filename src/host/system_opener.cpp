/*
 * Hands addresses and files to the desktop through GIO. Whether an address is allowed is a
 * separate question: open_with_system does not ask opener_may_open, so the caller does that first.
 * Revealing a file tries the file manager over D-Bus and falls back to opening the parent folder.
 * No value means success.
 */
#include "host/system_opener.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

#include "host/session_bus.h"

namespace ormavel::host {
namespace {

// Takes ownership of error: the message is copied before the free.
std::optional<std::string> take_error(GError* error) {
  if (!error) return std::nullopt;
  std::string message = error->message;
  g_error_free(error);
  return message;
}

}  // namespace

bool opener_may_open(std::string_view url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"})
    if (url.starts_with(prefix)) return true;
  return false;
}

std::optional<std::string> open_with_system(std::string_view url) {
  GError* error = nullptr;
  g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error);
  return take_error(error);
}

std::optional<std::string> reveal_in_folder(std::string_view path) {
  const std::filesystem::path file(path);
  if (!file.is_absolute()) return "not an absolute path";
  std::unique_ptr<GFile, decltype(&g_object_unref)> gfile(g_file_new_for_path(file.c_str()), g_object_unref);
  std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(gfile.get()), g_free);

  GError* error = nullptr;
  if (GDBusConnection* bus = session_bus()) {
    const char* uris[] = {uri.get(), nullptr};
    // "^as" takes the null-terminated uris array and the last "s" the string after it. The call
    // blocks for at most 5000 ms.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (reply) {
      g_variant_unref(reply);
      return std::nullopt;
    }
    // GLib expects a null error on entry, so this one is cleared before the fallback reuses the
    // variable.
    g_clear_error(&error);
  }
  // No file manager answers on the bus: open the folder that holds the file.
  std::unique_ptr<GFile, decltype(&g_object_unref)> parent(g_file_get_parent(gfile.get()), g_object_unref);
  // A root such as "/" has no parent.
  if (!parent) return "no folder holds " + std::string(path);
  std::unique_ptr<char, decltype(&g_free)> folder(g_file_get_uri(parent.get()), g_free);
  g_app_info_launch_default_for_uri(folder.get(), nullptr, &error);
  return take_error(error);
}

}  // namespace ormavel::host
