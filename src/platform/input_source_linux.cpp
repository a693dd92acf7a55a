/*
 * Switches the keyboard to a Latin layout over D-Bus without blocking on the replies: it first
 * asks Fcitx to deactivate, and if that fails it connects to IBus, reads its active engines and
 * selects the first "xkb:" one. Each step is a callback that starts the next and hands on the same
 * heap-allocated Request. Every path ends in finish, which reports the outcome and frees the
 * request, so a step must not touch it afterwards.
 */
#include "platform/input_source_linux.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "host/session_bus.h"

namespace ormavel::platform {
namespace {

using Outcome = DbusInputSource::Outcome;
// Applies to each call separately, so a switch that tries Fcitx and then IBus can take several
// times as long.
constexpr int kCallTimeoutMs = 2000;

/// One switch, alive until its last reply; every step runs on the loop of the caller's thread.
struct Request {
  std::function<void(Outcome)> done;
  // Shared with the DbusInputSource, so it stays valid if that object is destroyed while a reply
  // is pending.
  std::shared_ptr<NoticeOnce> notice;
  // Owned; null until the IBus connection is made, and so for the whole of a switch that Fcitx
  // handles.
  GDBusConnection* ibus = nullptr;

  ~Request() {
    if (!ibus) return;
    // The close is asynchronous and nobody waits for it; GIO holds its own reference until it is
    // done, so ours can go at once.
    g_dbus_connection_close(ibus, nullptr, nullptr, nullptr);
    g_object_unref(ibus);
  }
};

// Takes ownership of the request. A missing layout is passed to done but not printed, because an
// input method did answer.
void finish(Request* request, Outcome outcome) {
  if (outcome == Outcome::unavailable)
    request->notice->say("[ormavel] 入力ソースを切り替えられません: IBus も Fcitx も応答しません");
  request->done(outcome);
  delete request;
}

/// The name of the first keyboard-layout engine in a reply to Get(ActiveEngines), or empty.
/// Each engine is a serialised description whose third field is its name.
std::string first_layout_engine(GVariant* reply) {
  GVariant* engines = nullptr;
  g_variant_get(reply, "(v)", &engines);
  std::string found;
  if (g_variant_is_of_type(engines, G_VARIANT_TYPE("av"))) {
    GVariantIter iter;
    g_variant_iter_init(&iter, engines);
    GVariant* engine = nullptr;
    while (found.empty() && g_variant_iter_next(&iter, "v", &engine)) {
      // The size is checked before the third field is read, and an entry of another shape is
      // passed over rather than ending the search.
      if (g_variant_is_of_type(engine, G_VARIANT_TYPE_TUPLE) && g_variant_n_children(engine) > 2) {
        GVariant* name = g_variant_get_child_value(engine, 2);
        if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING)) {
          const std::string_view text = g_variant_get_string(name, nullptr);
          // "xkb:us::eng" would be taken, while an engine name without that prefix is skipped. The
          // text is borrowed from name, so it is copied into found before name is released.
          if (text.starts_with("xkb:")) found = text;
        }
        g_variant_unref(name);
      }
      g_variant_unref(engine);
    }
  }
  g_variant_unref(engines);
  return found;
}

void on_ibus_engine_set(GObject* connection, GAsyncResult* result, gpointer data) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
  if (reply) g_variant_unref(reply);
  // After the release, reply serves merely as a flag for whether the call succeeded.
  finish(static_cast<Request*>(data), reply ? Outcome::ibus : Outcome::unavailable);
}

void on_ibus_engines(GObject* connection, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
  if (!reply) return finish(request, Outcome::unavailable);
  const std::string engine = first_layout_engine(reply);
  g_variant_unref(reply);
  if (engine.empty()) return finish(request, Outcome::no_ascii_layout);
  // The engine name is copied into the message, so the local string may go before the call
  // completes.
  g_dbus_connection_call(request->ibus, "org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus",
                         "SetGlobalEngine", g_variant_new("(s)", engine.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kCallTimeoutMs, nullptr, on_ibus_engine_set, request);
}

void on_ibus_connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  request->ibus = g_dbus_connection_new_for_address_finish(result, nullptr);
  if (!request->ibus) return finish(request, Outcome::unavailable);
  // With the reply type given as "(v)", GIO turns a reply of another type into an error, so
  // first_layout_engine can unpack it directly.
  g_dbus_connection_call(request->ibus, "org.freedesktop.IBus", "/org/freedesktop/IBus",
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.freedesktop.IBus", "ActiveEngines"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, on_ibus_engines, request);
}

void try_ibus(Request* request) {
  const std::string address = ibus_address();
  if (address.empty()) return finish(request, Outcome::unavailable);
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, on_ibus_connected, request);
}

void on_fcitx_deactivated(GObject* connection, GAsyncResult* result, gpointer data) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
  // An error of whatever kind, a timeout included, counts as no Fcitx and leads on to IBus.
  if (!reply) return try_ibus(static_cast<Request*>(data));
  g_variant_unref(reply);
  finish(static_cast<Request*>(data), Outcome::fcitx);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GDBusConnection* session = host::session_bus_finish(result);
  // IBus has a bus of its own, so it is still worth trying without a session bus.
  if (!session) return try_ibus(request);
  // Not started on demand: an input method that is not running is not the user's.
  g_dbus_connection_call(session, "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "Deactivate",
                         nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
                         on_fcitx_deactivated, request);
  // The pending call keeps its own reference to the connection.
  g_object_unref(session);
}

std::string machine_id() {
  for (const char* file : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in >> id) return id;
  }
  return "machine-id";
}

/// ibus-daemon names its address file after the machine and the display it serves.
std::filesystem::path ibus_address_file() {
  if (const char* file = std::getenv("IBUS_ADDRESS_FILE"); file && *file) return file;
  std::string host = "unix";
  std::string number = "0";
  // A Wayland display is used whole and the host stays "unix", so wayland-0 gives a file name
  // ending in "-unix-wayland-0". It takes precedence over DISPLAY.
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY")) {
    number = wayland;
  } else if (const char* display = std::getenv("DISPLAY")) {
    const std::string_view text = display;
    const auto colon = text.find(':');
    if (colon > 0) host = text.substr(0, colon);
    // Drops the screen number: "box:10.0" gives host "box" and number "10". For ":0" the host
    // stays "unix", and as there is no dot the length wraps to a huge value that substr cuts to
    // the end, giving "0".
    if (colon != std::string_view::npos) number = text.substr(colon + 1, text.find('.', colon) - colon - 1);
  }
  return std::filesystem::path(g_get_user_config_dir()) / "ibus" / "bus" / (machine_id() + "-" + host + "-" + number);
}

}  // namespace

std::string ibus_address() {
  if (const char* address = std::getenv("IBUS_ADDRESS"); address && *address) return address;
  std::ifstream file(ibus_address_file());
  std::string line;
  std::string address;
  // Reads to the end, so the last matching line wins; 13 is the length of "IBUS_ADDRESS=". A file
  // that cannot be opened yields no lines and so an empty address.
  while (std::getline(file, line))
    if (line.starts_with("IBUS_ADDRESS=")) address = line.substr(13);
  return address;
}

void DbusInputSource::select_ascii(std::function<void(Outcome)> done) {
  // The request belongs to the callbacks from here on, and they run on the main context of the
  // calling thread, so that thread's loop must keep running for done to be called.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, new Request{std::move(done), notice_});
}

std::unique_ptr<InputSource> make_input_source() { return std::make_unique<DbusInputSource>(); }

}  // namespace ormavel::platform
