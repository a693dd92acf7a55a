/*
 * Reaches the user's daemon over its Unix socket, and only when both the socket file and the
 * process serving it belong to the calling user. A connection passes the file check, a
 * non-blocking connect and the peer check, in that order, and is made blocking again before it is
 * handed out. The one-off requests build on this with a fresh connection each: one sends its line
 * and hangs up, the other waits a limited time for a greeting. Failures come back as an empty
 * descriptor or false, without a reason.
 */
#include "pty/daemon_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <variant>

#include "daemon-core/line_codec.h"
#include "daemon-core/line_splitter.h"
#include "daemon-core/socket_path.h"

namespace ormavel::pty::daemon {
namespace {

// lstat judges a symbolic link itself, so a link is refused even when it points to a socket of
// this user.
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

std::filesystem::path own_daemon_socket() {
  return daemon_core::socket_path(daemon_core::runtime_folder(), ::getuid());
}

OwnedFd connect_to_daemon(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the array, so that the zeroed address keeps a terminating NUL:
  // with 108 bytes, a path of 107 fits and one of 108 is refused.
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

namespace {

/// A fresh connection that has been sent the request's line, or nothing.
OwnedFd connected_with(const std::filesystem::path& path, const daemon_core::Request& request) {
  OwnedFd socket = connect_to_daemon(path);
  const auto line = daemon_core::encode_line(request);
  if (!socket || !line.ok()) return {};
  // A line this small fits any socket buffer, so a fresh socket takes it whole at once.
  const std::string& text = line.value();
  // A partial send counts as failure, since the daemon would get a line without its end.
  if (::send(socket.get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(text.size())) {
    return {};
  }
  return socket;
}

}  // namespace

bool send_to_daemon(const std::filesystem::path& path, const daemon_core::Request& request) {
  // The connection closes on return. True means the kernel took the line, not that the daemon has
  // read it.
  return static_cast<bool>(connected_with(path, request));
}

bool daemon_answers(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  namespace core = daemon_core;
  const OwnedFd socket = connected_with(path, core::request::Hello{});
  if (!socket) return false;
  // Fixed once, so interrupted polls and answers arriving in pieces cannot stretch the wait.
  const auto until = std::chrono::steady_clock::now() + limit;
  core::LineSplitter splitter;
  std::array<char, 4096> buffer;
  std::string answer;
  for (;;) {
    // Rounded up: 0.4 ms left polls for 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{socket.get(), POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::recv(socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    splitter.feed({buffer.data(), static_cast<std::size_t>(got)});
    const auto status = splitter.next(answer);
    // The first whole line decides: anything but a Hello means false.
    if (status == core::LineSplitter::Status::line) {
      const auto event = core::decode_line<core::Event>(answer);
      return event.ok() && std::holds_alternative<core::event::Hello>(event.value());
    }
    if (status != core::LineSplitter::Status::need_more) return false;
  }
}

}  // namespace ormavel::pty::daemon
