#include "pty/daemon_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace ormavel::pty::daemon {
namespace {

bool is_own_socket_file(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool is_served_by_own_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

OwnedFd connect_to_daemon(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path || !is_own_socket_file(path)) return {};
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  // Non-blocking while connecting: a server whose backlog is full (one that never accepts) would
  // otherwise hold the caller for good; it counts as not answering.
  OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !is_served_by_own_user(socket.get()) || ::fcntl(socket.get(), F_SETFL, 0) != 0) {
    return {};
  }
  return socket;
}

}  // namespace ormavel::pty::daemon
