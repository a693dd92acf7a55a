#pragma once
// Turns one day of a terminal log into a short readable transcript: escape sequences and
// control characters go, short lines, status lines and repeats go, and the kept lines are
// grouped under a heading per minute. It works line by line, keeping only a 16-byte hash of
// each distinct line it wrote (to drop their repeats), not the lines themselves.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  /// well_formed: raw is known to be well-formed UTF-8.
  void clean_line(std::string_view raw, bool well_formed, std::string& out);
  /// Drops the waiting lines met before and writes the others.
  void settle(std::string& out);
  void emit(std::string_view stamp, std::string_view body, std::string& out);

  std::string lead_;
  std::string partial_;   // a line still waiting for its newline
  std::string decoded_;   // a line with ill-formed bytes replaced
  std::string filtered_;  // the current line without escapes and controls
  SeenLines seen_;
  // Lines that passed every check but the repeat check wait for it in small groups: meanwhile
  // the table's memory for them is fetched, which for a large day takes longer than the checks.
  struct Waiting {
    SeenLines::Key key;
    std::size_t stamp_size;
    std::size_t body_size;
  };
  std::vector<Waiting> waiting_;
  std::string waiting_text_;  // their stamps and bodies, one after another
  std::string last_stamp_;
  bool wrote_ = false;
};

/// Cleans a whole day given at once.
[[nodiscard]] std::string clean_day(std::string_view text);

}  // namespace ormavel::logs
