#pragma once
// Messages one Claude Code session sent another, as they appear in the receiver's transcript:
// wrapped in a <cross-session-message from-name="..."> tag.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ormavel::claude {

struct ClaudeMessage {
  std::string from;
  std::string to;
  std::int64_t at = 0;
  std::string summary;
};

/// An attribute's value (trimmed, not empty) in a tag; the name counts only where an attribute
/// begins, so "from" is not found inside "reply-from".
[[nodiscard]] std::optional<std::string> attr(std::string_view tag, std::string_view name);

/// Sender and summary (first non-blank body line, at most 120 characters and "…").
[[nodiscard]] std::optional<std::pair<std::string, std::string>> parse_cross_message(std::string_view text);

/// The message a transcript line of the session named receiver holds; nothing for any other
/// line and for the session's own messages.
[[nodiscard]] std::optional<ClaudeMessage> cross_message_of(std::string_view line, const std::string& receiver);

}  // namespace ormavel::claude
