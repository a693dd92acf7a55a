#pragma once
// Names from the page become file-name parts only through these rules, so no name can
// climb out of its folder or make a hidden, empty or special file name.
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::logs {

/// A profile or day name as a file-name part: controls, white space, "/", ":" and "\" become
/// "_", leading and trailing "_" and "." go, at most 64 characters, "terminal" when nothing is left.
[[nodiscard]] std::string safe_name(std::string_view name);

/// A snapshot key: only ASCII letters, digits, "-" and "_" are kept; none when the result is
/// empty or longer than 128 characters.
[[nodiscard]] std::optional<std::string> screen_key(std::string_view key);

}  // namespace ormavel::logs
