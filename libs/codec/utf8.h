#pragma once
// UTF-8 checks for texts that arrive from outside (tokens, sealed messages, environment).
#include <string_view>

namespace ormavel::codec {

/// The text without Unicode white space (the White_Space property) at either end.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

/// True for well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

}  // namespace ormavel::codec
