#pragma once
// The recogniser's text as the request field gets it: no edge spaces, no trailing commas, nothing
// for punctuation alone, and no spaces that the recogniser put between Japanese words.
#include <string>
#include <string_view>

namespace ormavel::voice::audio {

/// True when the bytes are well-formed UTF-8 (by its byte patterns).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

/// Cleans UTF-8 text (invalid bytes are kept as they are).
[[nodiscard]] std::string clean_text(std::string_view text);

}  // namespace ormavel::voice::audio
