#pragma once
// What the terminal log drops from each batch of a session's output: escape sequences and
// control characters, removed by the same four rules, in the same order, that the log has
// always used, so the log's text does not change with where it is written.
#include <string>
#include <string_view>

namespace ormavel::logs {

class OutputStripper {
 public:
  /// Strips one batch of UTF-8 text, in this order over the whole batch: OSC strings (up to the
  /// first BEL or ESC \), CSI sequences (ESC [, parameter bytes 0 to ?, bytes blank to /, one
  /// byte @ to ~), charset and keypad escapes with DCS, SOS, PM and APC strings (up to the first
  /// ESC \), then every control character but tab, line feed and carriage return. Each batch is stripped
  /// alone: a sequence split between batches leaves its tail. The result lasts until the next call.
  [[nodiscard]] std::string_view strip(std::string_view text);

 private:
  std::string first_, second_;  // the passes write into these in turn
};

}  // namespace ormavel::logs
