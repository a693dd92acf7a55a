/*
 * Finds the time of a conversation's newest message by walking its transcript backwards in
 * windows, so a long file need not be loaded whole. Each window but the file's first is cut after
 * its first newline: the lines behind the cut are scanned from the end, and the piece before it is
 * carried into the next, earlier window. The first line that passes the record and time checks
 * ends the search.
 */
#include "claude/transcript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/owned_fd.h"
#include "claude/claude_time.h"
#include "logs/utf8.h"

namespace ormavel::claude {
namespace {

// pread may return fewer bytes than asked, so this repeats until size bytes are in. A file that
// shrank meanwhile gives 0, which counts as failure.
bool read_at(int fd, std::size_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

/// The newest qualifying line of text, scanning from its end.
std::optional<std::int64_t> newest_in(std::string_view text) {
  for (std::size_t end = text.size();;) {
    // At end 0 the start is forced to 0. Otherwise the newline that opens "\nabc" would be found
    // again, give start 1 and loop forever.
    const std::size_t newline = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t start = newline == std::string_view::npos || end == 0 ? 0 : newline + 1;
    const auto line = text.substr(start, end - start);
    if (const auto at = conversation_time(line); at && *at >= 0) return at;
    if (start == 0) return std::nullopt;
    end = start - 1;
  }
}

}  // namespace

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = logs::utf8::decode_at(text, i);
    if (c.cp == logs::utf8::kInvalid) return false;
    i += c.size;
  }
  return true;
}

std::optional<std::int64_t> conversation_time(std::string_view line) {
  if (!valid_utf8(line)) return std::nullopt;
  const auto record = nlohmann::json::parse(line, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto type = record.find("type");
  const auto timestamp = record.find("timestamp");
  if (type == record.end() || !type->is_string() || (*type != "user" && *type != "assistant")) return std::nullopt;
  if (timestamp == record.end() || !timestamp->is_string()) return std::nullopt;
  return transcript_time_ms(timestamp->get_ref<const std::string&>());
}

std::optional<std::int64_t> last_message_ms(const std::filesystem::path& transcript, std::size_t window) {
  const base::OwnedFd fd(::open(transcript.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || info.st_size <= 0) return std::nullopt;
  std::size_t end = static_cast<std::size_t>(info.st_size);
  std::string carry, buffer;
  while (true) {
    const std::size_t start = end > window ? end - window : 0;
    if (!read_at(fd.get(), start, end - start, buffer)) return std::nullopt;
    buffer += carry;
    std::string_view whole = buffer;
    if (start > 0) {
      // The window's first line may begin in the window before: it goes there, to be read whole.
      const std::size_t newline = whole.find('\n');
      // Without a newline the whole window is carried, so a long line grows by one window per pass
      // until its start is reached.
      const std::size_t cut = newline == std::string_view::npos ? whole.size() : newline + 1;
      carry.assign(whole.substr(0, cut));
      whole.remove_prefix(cut);
    }
    if (!whole.empty() || start == 0) {
      if (const auto at = newest_in(whole)) return at;
    }
    if (start == 0) return std::nullopt;
    end = start;
  }
}

}  // namespace ormavel::claude
