/*
 * Sends both ways of getting the session bus through one helper, which switches off exit-on-close
 * and passes a failed connection on as null.
 */
#include "host/session_bus.h"

namespace ormavel::host {
namespace {

GDBusConnection* kept_on_close(GDBusConnection* bus) {
  if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

}  // namespace

GDBusConnection* session_bus(GError** error) { return kept_on_close(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error)); }

GDBusConnection* session_bus_finish(GAsyncResult* result) { return kept_on_close(g_bus_get_finish(result, nullptr)); }

}  // namespace ormavel::host
