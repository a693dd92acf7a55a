/*
 * Wraps the POSIX calls so that failures come back as the system's error text and success as an
 * empty Failure.
 */
#include "logs/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "logs/utf8.h"

namespace ormavel::logs {

std::string errno_text(int error) { return std::strerror(error); }

Failure write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_text(errno);
    }
    // A short write is no error: if 3 of 10 bytes were taken, the loop goes on with the other 7.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

Failure read_in_pieces(int fd, const std::function<void(std::string_view)>& piece) {
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_text(errno);
    }
    if (n == 0) return std::nullopt;
    // The view points into the buffer that the next read overwrites, so the callback must copy
    // what it keeps. A piece may also end in the middle of a line or a UTF-8 character.
    piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

Failure flush_to_disk(int fd) {
  if (::fdatasync(fd) != 0) return errno_text(errno);
  return std::nullopt;
}

std::string path_text(const fs::path& path) { return utf8::lossy(path.native()); }

}  // namespace ormavel::logs
