#pragma once
// Claude Code's transcripts: one JSON record per line, read backwards for the time of the
// conversation's last message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ormavel::claude {

/// How much of a transcript is held in memory at a time (plus one carried line).
inline constexpr std::size_t kTranscriptWindow = 262'144;

[[nodiscard]] bool valid_utf8(std::string_view text);

/// The time of a user or assistant record; nothing for any other line.
[[nodiscard]] std::optional<std::int64_t> conversation_time(std::string_view line);

/// The time of the last user or assistant record in file order that is not before 1970.
[[nodiscard]] std::optional<std::int64_t> last_message_ms(const std::filesystem::path& transcript,
                                                          std::size_t window = kTranscriptWindow);

}  // namespace ormavel::claude
