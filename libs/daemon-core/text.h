#pragma once
// UTF-8 checks and Unicode white-space trimming for protocol lines.
#include <string_view>

namespace ormavel::daemon_core {

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

/// The text without Unicode white space (the White_Space property) at either end.
/// Expects valid UTF-8; malformed bytes are treated as non-space.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

}  // namespace ormavel::daemon_core
