#pragma once
// The desktop session's D-Bus connection, shared by everything that talks to the session.
#include <gio/gio.h>

namespace ormavel::host {

/// The shared session bus connection (a new reference), or null with `error` set. GDBus ends the
/// process when this bus goes away; here the program, and the shells it holds, carry on without it.
GDBusConnection* session_bus(GError** error = nullptr);

/// The same for a connection from `g_bus_get`'s asynchronous form.
GDBusConnection* session_bus_finish(GAsyncResult* result);

}  // namespace ormavel::host
