/*
 * Claims a Unix socket path and serves each client that connects on a detached thread of its own.
 * It first tries to connect to the path, and gives way if something answers; otherwise it removes
 * the file there and binds anew. All connections share one session host, so sessions do not depend
 * on the client that began them. The accept loop has no exit: the process ends through the
 * shutdown callback, which ends the sessions first.
 */
#include "daemon/daemon_main.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "daemon-core/socket_path.h"
#include "codec/utf8.h"
#include "daemon/connection.h"
#include "daemon/session_host.h"

namespace ormaveld {
namespace {

using ormavel::pty::OwnedFd;
namespace core = ormavel::daemon_core;

void say(const std::string& line) {
  std::fprintf(stderr, "[ormaveld] %s\n", line.c_str());
  std::fflush(stderr);
}

// The socket address, or an errno when the path does not fit.
int address_of(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero that the cleared struct provides: with a
  // 108-byte sun_path, 107 bytes fit and 108 do not.
  if (path.native().size() >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return 0;
}

bool someone_answers(const std::filesystem::path& path) {
  sockaddr_un address;
  if (address_of(path, address) != 0) return false;
  const OwnedFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // A socket file left by a dead daemon refuses the connection, so it counts as nobody answering.
  return probe && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Binds and listens; the file is made owner-only before anyone can connect. Returns 0 or an errno.
int listen_at(const std::filesystem::path& path, OwnedFd& listener) {
  sockaddr_un address;
  if (const int err = address_of(path, address)) return err;
  listener = OwnedFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return errno;
  // The chain stops at the first failing call, so errno below belongs to that call.
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(listener.get(), SOMAXCONN) != 0) {
    return errno;
  }
  return 0;
}

// Asks the kernel for the peer's user id; if that fails, the peer is refused.
bool is_same_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

std::filesystem::path listening_path() {
  if (const char* chosen = std::getenv("ORMAVELD_SOCKET"); chosen && ormavel::codec::is_valid_utf8(chosen)) return chosen;
  return core::socket_path(core::runtime_folder(), ::getuid());
}

int main(const std::filesystem::path& path) {
  // Must come before the unlink below, which would otherwise take the path away from a running
  // daemon.
  if (someone_answers(path)) {
    say("すでに動いています: " + path.string());
    return 0;
  }
  const auto fail = [&](const std::string& reason) {
    say("道を作れません（" + path.string() + "）: " + reason);
    return 1;
  };
  if (!std::getenv("ORMAVELD_SOCKET")) {
    // Applies to the default folder alone; the folder of a path chosen through the variable is
    // left as it is. An empty string means no objection.
    if (const std::string unsafe = core::ensure_private_folder(path.parent_path()); !unsafe.empty()) return fail(unsafe);
  }
  ::unlink(path.c_str());
  OwnedFd listener;
  if (const int err = listen_at(path, listener)) return fail(std::strerror(err));

  static SessionHost host;  // lives until the process ends; connection threads are never joined
  // Leaves with _exit, which skips static destructors, so threads still running do not meet a
  // destroyed host. It does not flush stdio either, hence the explicit flush.
  static const std::function<void()> shutdown = [] {
    host.end_all();
    std::fflush(stderr);
    ::_exit(0);
  };
  say("待ち受けています: " + path.string());
  for (;;) {
    OwnedFd client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // A failed accept or another user's client is passed over; client closes its descriptor as the
    // iteration ends.
    if (!client || !is_same_user(client.get())) continue;
    try {
      std::thread(serve, std::move(client), std::ref(host), std::cref(shutdown)).detach();
    } catch (const std::system_error&) {
      // No thread for this client: its connection closes unanswered.
    }
  }
}

}  // namespace ormaveld
