// A stand-in for logind on a private bus named by DBUS_SYSTEM_BUS_ADDRESS: the Manager's Inhibit
// and ListInhibitors, as logind has them. An inhibitor lasts until every copy of the descriptor
// it returned is closed, and ListInhibitors shows the ones still held. Prints "ready" once it
// owns its name, and a line per inhibitor taken and released.
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// GDBus checks incoming calls against this description, so on_call sees only these two methods,
// with arguments of the declared types. Type "h" is an index into the message's descriptor list,
// not a descriptor.
constexpr const char* kInterface = R"xml(
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Inhibit">
      <arg type="s" name="what" direction="in"/>
      <arg type="s" name="who" direction="in"/>
      <arg type="s" name="why" direction="in"/>
      <arg type="s" name="mode" direction="in"/>
      <arg type="h" name="pipe_fd" direction="out"/>
    </method>
    <method name="ListInhibitors">
      <arg type="a(ssssuu)" name="inhibitors" direction="out"/>
    </method>
  </interface>
</node>)xml";

struct Inhibitor {
  std::string what, who, why, mode;
  guint32 uid = 0;
  guint32 pid = 0;
};

// An entry is added by inhibit and removed by on_closed, both run by the main loop, so there is no
// lock. ListInhibitors reports exactly what is in here.
std::map<int, Inhibitor> held;  // by the read end this fake keeps

// Flushed per line, because stdout to a pipe is block-buffered and a reader waiting for "ready"
// would not see it in time.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Asks the bus daemon which process owns the sender's unique name. The call blocks the main loop
// until the answer is there; a failed one gives pid 0.
guint32 caller_pid(GDBusConnection* bus, const char* sender) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetConnectionUnixProcessID", g_variant_new("(s)", sender),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  guint32 pid = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
  }
  return pid;
}

// Runs when the last copy of the write end is closed, since a pipe's read end reports a hang-up
// only then. The entry goes before the descriptor is closed, because the next pipe may get the
// same number.
gboolean on_closed(gint fd, GIOCondition, gpointer) {
  const auto found = held.find(fd);
  if (found != held.end()) {
    say("released " + found->second.what + " " + found->second.who);
    held.erase(found);
  }
  ::close(fd);
  // Removes the watch along with its descriptor; left in place it would poll a closed or reused
  // number.
  return G_SOURCE_REMOVE;
}

void inhibit(GDBusConnection* bus, const char* sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const gchar *what, *who, *why, *mode;
  // "&s" borrows the texts from parameters, so they are copied into the strings of the held entry
  // to outlive the call.
  g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
  // ends[0], the read end, stays here and is watched; ends[1], the write end, goes to the caller.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no pipe");
    return;
  }
  held[ends[0]] = {what, who, why, mode, static_cast<guint32>(::getuid()), caller_pid(bus, sender)};
  g_unix_fd_add(ends[0], static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR), on_closed, nullptr);
  GUnixFDList* fds = g_unix_fd_list_new();
  // The list keeps a duplicate, so the original is closed right after. An open write end left in
  // this process would hold back the hang-up for good, and the inhibitor would never count as
  // released.
  const gint index = g_unix_fd_list_append(fds, ends[1], nullptr);
  ::close(ends[1]);
  say(std::string("inhibit ") + what + " " + who + " " + why + " " + mode);
  g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index), fds);
  // Drops this function's reference to the list, which closes the duplicate once the reply no
  // longer needs it.
  g_object_unref(fds);
}

void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "Inhibit") == 0) return inhibit(bus, sender, parameters, invocation);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(ssssuu)"));
  // Goes by descriptor number, which is not necessarily the order in which the inhibitors were
  // taken.
  for (const auto& [fd, i] : held)
    g_variant_builder_add(&list, "(ssssuu)", i.what.c_str(), i.who.c_str(), i.why.c_str(), i.mode.c_str(), i.uid, i.pid);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ssssuu))", &list));
}

}  // namespace

int main() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  // A failed connection leaves node null as well, so the one check below covers both steps and
  // error is set in either case.
  GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
  if (!node) {
    std::fprintf(stderr, "fake logind: %s\n", error->message);
    return 1;
  }
  static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/login1", node->interfaces[0], &vtable, nullptr, nullptr, &error);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // "ready" is printed when the name is acquired, after the object was registered, so a client
  // that waits for it finds the Manager in place. Losing the name, or not getting it, quits the
  // loop.
  g_bus_own_name_on_connection(
      bus, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE, [](GDBusConnection*, const gchar*, gpointer) { say("ready"); },
      [](GDBusConnection*, const gchar*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }, loop, nullptr);
  g_main_loop_run(loop);
  // The loop quits only over the name, so coming back from it counts as a failure.
  return 1;
}
