#pragma once
// Cuts a connection's byte stream into protocol lines.
#include <cstddef>
#include <string>
#include <string_view>

namespace ormavel::daemon_core {

/// Size of each read from a protocol socket.
inline constexpr std::size_t kReadBufferSize = 8192;

/// Longest line either side reads, its line feed not counted. The longest the application writes
/// is a "write" carrying what the page sent at once, which the browser host takes in frames of up
/// to 16 MiB; events are far shorter (an "attached" with a full replay is about 350 KB).
inline constexpr std::size_t kMaxLineBytes = 32u << 20;

/// Feed it what the socket gives; take lines out. A line loses its line feed, a carriage return
/// before it and Unicode white space at both ends; blank lines are skipped. A line that is not
/// UTF-8, or one longer than the limit, is fatal: the connection must end, as on a read failure.
class LineSplitter {
 public:
  enum class Status { line, need_more, not_utf8, too_long };

  explicit LineSplitter(std::size_t max_line_bytes = kMaxLineBytes) : max_line_bytes_(max_line_bytes) {}

  void feed(std::string_view bytes);

  /// The next complete line in `line`, or need_more / not_utf8.
  [[nodiscard]] Status next(std::string& line);

  /// At end of stream: the text after the last line feed, if any, as one more line.
  [[nodiscard]] Status finish(std::string& line);

 private:
  [[nodiscard]] Status take(std::string_view raw, std::string& line);

  const std::size_t max_line_bytes_;
  std::string buffer_;
  std::size_t start_ = 0;    // first byte not yet taken
  std::size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
};

}  // namespace ormavel::daemon_core
