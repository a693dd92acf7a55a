#include <gio/gio.h>

#include "host/session_bus.h"
#include "platform/badge.h"
#include "platform/notice_once.h"

namespace ormavel::platform {
namespace {

constexpr const char* kAppUri = "application://com.ormavel.mac.desktop";

/// com.canonical.Unity.LauncherEntry's Update signal, which docks and panels read for a count.
class LauncherEntryBadge : public LauncherBadge {
 public:
  void show(std::uint64_t total) override {
    GDBusConnection* bus = host::session_bus();
    if (!bus) return notice_.say("[ormavel] セッションバスがないため、未読の数を表示できません");
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(static_cast<gint64>(total)));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(total > 0));
    g_dbus_connection_emit_signal(bus, nullptr, "/com/ormavel/mac/LauncherEntry", "com.canonical.Unity.LauncherEntry",
                                  "Update", g_variant_new("(sa{sv})", kAppUri, &properties), nullptr);
    // The shared connection may go with the last reference; the signal must be out before.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }

 private:
  NoticeOnce notice_;
};

}  // namespace

std::unique_ptr<LauncherBadge> make_launcher_badge() { return std::make_unique<LauncherEntryBadge>(); }

}  // namespace ormavel::platform
