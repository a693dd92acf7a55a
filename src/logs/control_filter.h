#pragma once
// The first step of cleaning a log line: what the terminal would have acted on rather than
// shown (escape sequences, their remains when the ESC was lost, control characters) goes.
#include <string>
#include <string_view>

namespace ormavel::logs {

/// Writes line without escape sequences and control characters into out (cleared first).
/// Tabs stay. line is one line of well-formed UTF-8 without its newline.
void strip_controls(std::string_view line, std::string& out);

}  // namespace ormavel::logs
