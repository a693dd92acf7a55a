/*
 * Turns a target into a URI and has GIO start the default handler for it. Failures come back as
 * text, whether they arise before the launch or in GIO.
 */
#include "platform/opener_linux.h"

#include <gio/gio.h>

#include <filesystem>

#include "platform/opener.h"

namespace ormavel::platform {
namespace {

class GioOpener : public Opener {
 public:
  std::optional<std::string> open(std::string_view target) override {
    // The C string calls further on would stop at the NUL, so "a\0b" would open "a" instead.
    if (target.find('\0') != std::string_view::npos) return "target contains a NUL byte";
    const auto uri = handler_uri(target);
    if (!uri) return "no absolute path for the target (the current folder is gone)";
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &error)) return std::nullopt;
    std::string message = error ? error->message : "no handler";
    g_clear_error(&error);
    return message;
  }
};

}  // namespace

std::optional<std::string> handler_uri(std::string_view target) {
  const std::string text(target);
  // A scheme starts with a letter, so a target beginning with "-" is always taken as a path.
  if (g_uri_peek_scheme(text.c_str())) return text;
  std::filesystem::path path(text);
  if (path.is_relative()) {
    std::error_code ignored;
    // When the current folder is gone, current_path gives an empty path and the result stays
    // relative. g_filename_to_uri refuses relative paths, which leads to the empty return below.
    path = std::filesystem::current_path(ignored) / path;
  }
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return std::nullopt;
  std::string result = uri;
  g_free(uri);
  return result;
}

std::unique_ptr<Opener> make_opener() { return std::make_unique<GioOpener>(); }

}  // namespace ormavel::platform
