#include "platform/desktop_notifier_freedesktop.h"

#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "host/session_bus.h"

namespace ormavel::platform {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kTimeoutMs = 5000;

/// One call to the server on the session bus; the reply, or the error text.
GVariant* call(const char* method, GVariant* args, const char* reply_type, std::string& error_text) {
  GError* error = nullptr;
  GDBusConnection* bus = host::session_bus(&error);
  GVariant* reply = nullptr;
  if (bus) {
    reply = g_dbus_connection_call_sync(bus, kName, kPath, kName, method, args, G_VARIANT_TYPE(reply_type),
                                        G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
    g_object_unref(bus);
  } else if (args) {
    g_variant_unref(g_variant_ref_sink(args));
  }
  if (!reply) {
    if (error) g_dbus_error_strip_remote_error(error);
    error_text = error ? error->message : "no reply";
    g_clear_error(&error);
  }
  return reply;
}

/// D-Bus strings must be valid UTF-8; page text is outside input.
std::string valid_utf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

/// Valid UTF-8 text of at most max_bytes, cut between characters and ending in "…" when cut.
std::string bounded_utf8(const std::string& text, std::size_t max_bytes) {
  // Only the start is made valid: a flood of outside bytes costs no more than the bound.
  std::string valid = valid_utf8(text.substr(0, max_bytes + 1));
  if (valid.size() <= max_bytes && text.size() <= max_bytes) return valid;
  constexpr std::string_view ellipsis = "…";
  std::size_t cut = std::min(valid.size(), max_bytes - ellipsis.size());
  while (cut > 0 && cut < valid.size() && (static_cast<unsigned char>(valid[cut]) & 0xC0) == 0x80) --cut;
  valid.resize(cut);
  return valid.append(ellipsis);
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

class FreedesktopNotifier : public DesktopNotifier {
 public:
  bool reach_server() override {
    std::string ignored;
    GVariant* info = call("GetServerInformation", nullptr, "(ssss)", ignored);
    if (info) g_variant_unref(info);
    return info != nullptr;
  }

  std::optional<std::string> post(const DesktopNotice& notice) override {
    std::string error;
    const std::string title = notice_title(notice);
    const std::string body = notice_body(notice, server_reads_markup());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("com.ormavel.mac"));
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    if (notice.image && is_regular_file(*notice.image))
      g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(valid_utf8(*notice.image).c_str()));
    GVariant* id = call("Notify",
                        g_variant_new("(susssasa{sv}i)", "Ormavel", 0u, "", title.c_str(), body.c_str(), nullptr,
                                      &hints, -1),
                        "(u)", error);
    if (!id) return error;
    g_variant_unref(id);
    return std::nullopt;
  }

 private:
  /// Asked once; a server does not change what it reads within a run.
  bool server_reads_markup() {
    if (!markup_) {
      std::string ignored;
      GVariant* reply = call("GetCapabilities", nullptr, "(as)", ignored);
      if (!reply) return false;
      const gchar** capabilities = nullptr;
      g_variant_get(reply, "(^a&s)", &capabilities);
      markup_ = capabilities && g_strv_contains(capabilities, "body-markup");
      g_free(capabilities);
      g_variant_unref(reply);
    }
    return *markup_;
  }

  std::optional<bool> markup_;
};

}  // namespace

std::string notice_title(const DesktopNotice& notice) { return bounded_utf8(notice.title, kNoticeTitleBytes); }

std::string notice_body(const DesktopNotice& notice, bool server_reads_markup) {
  const std::string text =
      bounded_utf8(notice.subtitle.empty() ? notice.body : notice.subtitle + "\n" + notice.body, kNoticeBodyBytes);
  if (!server_reads_markup) return text;
  gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = escaped;
  g_free(escaped);
  return result;
}

std::unique_ptr<DesktopNotifier> make_desktop_notifier() { return std::make_unique<FreedesktopNotifier>(); }

}  // namespace ormavel::platform
