/*
 * Runs DbusInputSource against fake input-method daemons on a private bus and checks the outcome
 * it reports and the calls it makes. The fixture starts the bus, a test puts a FakeDaemon on it,
 * and switch_to_ascii turns the default GLib main context until the callback delivers an outcome.
 * The fake answers from that same context, so its recorded calls need no lock. A fake leaves the
 * bus at the end of the test body, before TearDown stops it.
 */
#include "platform/input_source_linux.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"

namespace ormavel::platform {
namespace {

using Outcome = DbusInputSource::Outcome;

/// An object on a bus that answers like an input-method daemon and records the calls it gets.
class FakeDaemon {
 public:
  // Takes over a floating active_engines; null fits a daemon whose XML declares no property. The
  // object is registered before the name is requested, so whoever sees the name can already call
  // it.
  FakeDaemon(const char* address, const char* name, const char* path, const char* xml, GVariant* active_engines)
      : engines_(active_engines ? g_variant_ref_sink(active_engines) : nullptr) {
    // A connection of its own rather than the process's shared one, so closing it in the
    // destructor also gives up the name and the next fake can take it.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, on_get_property, nullptr, {}};
    g_dbus_connection_register_object(connection_, path, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 0u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
  }
  ~FakeDaemon() {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    if (engines_) g_variant_unref(engines_);
  }
  FakeDaemon(const FakeDaemon&) = delete;
  FakeDaemon& operator=(const FakeDaemon&) = delete;

  std::vector<std::string> calls;

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* args,
                      GDBusMethodInvocation* invocation, gpointer self) {
    // Without type annotations an empty argument tuple prints as () and a single string as
    // ('xkb:jp::jpn',), comma included, hence entries such as Deactivate().
    gchar* printed = g_variant_print(args, FALSE);
    static_cast<FakeDaemon*>(self)->calls.push_back(std::string(method) + printed);
    g_free(printed);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*, const char*, GError**,
                                   gpointer self) {
    // GDBus drops one reference to the returned value, so the extra one keeps engines_ alive for
    // later reads and for the destructor.
    return g_variant_ref(static_cast<FakeDaemon*>(self)->engines_);
  }

  GDBusConnection* connection_ = nullptr;
  GVariant* engines_ = nullptr;
};

constexpr const char* kFcitxXml =
    "<node><interface name='org.fcitx.Fcitx.Controller1'><method name='Deactivate'/></interface></node>";
constexpr const char* kIbusXml =
    "<node><interface name='org.freedesktop.IBus'>"
    "<method name='SetGlobalEngine'><arg direction='in' type='s' name='engine_name'/></method>"
    "<property name='ActiveEngines' type='av' access='read'/>"
    "</interface></node>";

/// Engine descriptions as ibus-daemon serialises them: type name, attachments, then the name.
GVariant* engines(std::initializer_list<const char*> names) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("av"));
  for (const char* name : names) {
    // Stays empty but still yields a valid a{sv}. g_variant_new ends this builder, and the list
    // takes over the floating tuple.
    GVariantBuilder attachments;
    g_variant_builder_init(&attachments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&list, "v",
                          g_variant_new("(sa{sv}sss)", "IBusEngineDesc", &attachments, name, "long name", "about"));
  }
  return g_variant_new("av", &list);
}

/// A private session bus for one test; DBUS_SESSION_BUS_ADDRESS points at it while it runs.
class InputSourceTest : public ::testing::Test {
 protected:
  GTestDBus* bus = nullptr;
  DbusInputSource source;

  // Both IBus variables are overridden first, so values from the surrounding desktop session
  // cannot reach a test.
  void SetUp() override {
    ::unsetenv("IBUS_ADDRESS");
    ::setenv("IBUS_ADDRESS_FILE", "/nonexistent/ibus-address", 1);
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
  }
  void TearDown() override {
    g_test_dbus_down(bus);
    g_object_unref(bus);
  }
  [[nodiscard]] const char* address() const { return g_test_dbus_get_bus_address(bus); }

  /// Runs the loop until the switch ends.
  std::optional<Outcome> switch_to_ascii() {
    std::optional<Outcome> outcome;
    source.select_ascii([&](Outcome o) { outcome = o; });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polling without blocking lets the deadline be checked even when no event arrives. A timeout
    // returns nullopt, which equals no Outcome and so fails the caller's expectation.
    while (!outcome && std::chrono::steady_clock::now() < give_up) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return outcome;
  }
};

TEST_F(InputSourceTest, FcitxIsDeactivatedBackToItsKeyboardLayout) {
  FakeDaemon fcitx(address(), "org.fcitx.Fcitx5", "/controller", kFcitxXml, nullptr);
  EXPECT_EQ(switch_to_ascii(), Outcome::fcitx);
  EXPECT_EQ(fcitx.calls, std::vector<std::string>{"Deactivate()"});
}

// Runs once for each way of giving the address. In the first pass the file variable still names a
// missing file; in the second IBUS_ADDRESS is unset again. The engine anthy is passed over, and
// xkb:jp::jpn wins over xkb:us::eng by its earlier place.
TEST_F(InputSourceTest, IbusSwitchesToItsFirstLayoutEngine) {
  base::testing::TempDir dir;
  std::ofstream(dir / "address") << "# written by ibus-daemon\nIBUS_ADDRESS=" << address() << "\nIBUS_DAEMON_PID=1\n";
  const std::pair<const char*, std::string> ways[] = {{"IBUS_ADDRESS", address()},
                                                      {"IBUS_ADDRESS_FILE", (dir / "address").string()}};
  for (const auto& [variable, value] : ways) {
    SCOPED_TRACE(variable);
    ::setenv(variable, value.c_str(), 1);
    FakeDaemon ibus(address(), "org.freedesktop.IBus", "/org/freedesktop/IBus", kIbusXml,
                    engines({"anthy", "xkb:jp::jpn", "xkb:us::eng"}));
    EXPECT_EQ(switch_to_ascii(), Outcome::ibus);
    EXPECT_EQ(ibus.calls, std::vector<std::string>{"SetGlobalEngine('xkb:jp::jpn',)"});
    ::unsetenv("IBUS_ADDRESS");
  }
}

// Neither engine name starts with xkb:, so no SetGlobalEngine call may reach the daemon.
TEST_F(InputSourceTest, IbusWithoutAKeyboardLayoutIsLeftAlone) {
  ::setenv("IBUS_ADDRESS", address(), 1);
  FakeDaemon ibus(address(), "org.freedesktop.IBus", "/org/freedesktop/IBus", kIbusXml, engines({"anthy", "mozc-jp"}));
  EXPECT_EQ(switch_to_ascii(), Outcome::no_ascii_layout);
  EXPECT_TRUE(ibus.calls.empty());
}

// One capture spans both switches, so a single newline shows that the second one stayed quiet.
TEST_F(InputSourceTest, NoInputMethodAnywhereSaysSoOnce) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(switch_to_ascii(), Outcome::unavailable);
  EXPECT_EQ(switch_to_ascii(), Outcome::unavailable);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("[ormavel] 入力ソースを切り替えられません"), std::string::npos) << said;
}

}  // namespace
}  // namespace ormavel::platform
