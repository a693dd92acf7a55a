#pragma once
// iTerm2's saved window arrangements, read from its preferences file (a property list) in-process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::logs {

/// A preferences file larger than this is not read.
inline constexpr std::uintmax_t iterm_max_file_bytes = 16u << 20;
/// Containers nested deeper than this make the whole file unreadable.
inline constexpr int iterm_max_depth = 64;
/// A binary file whose shared objects expand to more than this many is unreadable.
inline constexpr std::size_t iterm_max_nodes = 2'000'000;

/// The "Window Arrangements" value of a property list (XML or binary) as JSON text; "" when the
/// bytes are no property list, the key is missing or the file is past the caps. Data values
/// become base64 text and dates ISO 8601 text. Fails when a text is not UTF-8.
[[nodiscard]] Outcome<std::string> iterm_arrangements_json(std::string_view plist_bytes);

/// The arrangements in home's Library/Preferences/com.googlecode.iterm2.plist; "" when that file is
/// missing, unreadable, not a regular file or too large. Fails when home is null.
[[nodiscard]] Outcome<std::string> read_iterm_arrangements(const char* home);

}  // namespace ormavel::logs
