#pragma once
// Turns one day of a terminal log into a short readable transcript: escape sequences and
// control characters go, short lines, status lines and repeats go, and the kept lines are
// grouped under a heading per minute. It works line by line, keeping only a 16-byte hash of
// each distinct line it wrote (to drop their repeats), not the lines themselves.
#include <string>
#include <string_view>
#include <utility>

#include "logs/seen_lines.h"

namespace ormavel::logs {

class DayCleaner {
 public:
  /// lead is written once, just before the first kept line (the export's day heading).
  explicit DayCleaner(std::string lead = {}) : lead_(std::move(lead)) {}

  /// Takes the next bytes of the day (any split, any bytes: ill-formed UTF-8 becomes U+FFFD);
  /// what the complete lines keep is appended to out.
  void add(std::string_view bytes, std::string& out);
  /// Cleans the last line, which has no newline after it.
  void finish(std::string& out);

  [[nodiscard]] bool wrote_anything() const { return wrote_; }

 private:
  void clean_line(std::string_view raw, std::string& out);
  void emit(std::string_view stamp, std::string_view body, std::string& out);

  std::string lead_;
  std::string partial_;   // a line still waiting for its newline
  std::string decoded_;   // a line with ill-formed bytes replaced
  std::string filtered_;  // the current line without escapes and controls
  SeenLines seen_;
  std::string last_stamp_;
  bool wrote_ = false;
};

/// Cleans a whole day given at once.
[[nodiscard]] std::string clean_day(std::string_view text);

}  // namespace ormavel::logs
