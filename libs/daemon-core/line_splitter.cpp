/*
 * Bytes collect in one buffer, and lines are cut from it by moving start_ forward; feed drops the
 * used front later. next looks for line feeds, take checks and trims each piece, and finish hands
 * over the unterminated rest.
 */
#include "daemon-core/line_splitter.h"

#include "codec/utf8.h"

namespace ormavel::daemon_core {

void LineSplitter::feed(std::string_view bytes) {
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

LineSplitter::Status LineSplitter::next(std::string& line) {
  for (;;) {
    // The search resumes behind the bytes already scanned, so a long line arriving in many pieces
    // is not read again from its start.
    const std::size_t end = buffer_.find('\n', start_ + scanned_);
    if (end == std::string::npos) {
      scanned_ = buffer_.size() - start_;
      return scanned_ > max_line_bytes_ ? Status::too_long : Status::need_more;
    }
    // start_ stays put here, so a repeated call gives too_long again.
    if (end - start_ > max_line_bytes_) return Status::too_long;
    std::string_view raw(buffer_.data() + start_, end - start_);
    start_ = end + 1;
    scanned_ = 0;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // take answers need_more for a blank line, which sends the loop on to the following one.
    const Status status = take(raw, line);
    if (status != Status::need_more) return status;
  }
}

LineSplitter::Status LineSplitter::finish(std::string& line) {
  if (const Status status = next(line); status != Status::need_more) return status;
  const std::string_view rest(buffer_.data() + start_, buffer_.size() - start_);
  start_ = buffer_.size();
  scanned_ = 0;
  return take(rest, line);
}

LineSplitter::Status LineSplitter::take(std::string_view raw, std::string& line) {
  if (!codec::is_valid_utf8(raw)) return Status::not_utf8;
  const std::string_view trimmed = codec::trim_white_space(raw);
  if (trimmed.empty()) return Status::need_more;
  line.assign(trimmed);
  return Status::line;
}

}  // namespace ormavel::daemon_core
