#pragma once
// UTF-8 as the stores need it: lossy decoding of outside bytes, character counts and
// the Unicode white-space set, all on byte strings without building code-point arrays.
#include <cstddef>
#include <string>
#include <string_view>

namespace ormavel::logs::utf8 {

/// One character of a byte string; an ill-formed byte is a character of its own (cp = kInvalid).
struct Char {
  char32_t cp;
  std::size_t size;
};
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

/// The character starting at byte i (i < s.size()).
[[nodiscard]] Char decode_at(std::string_view s, std::size_t i);
/// The character ending at byte end (end > 0).
[[nodiscard]] Char decode_before(std::string_view s, std::size_t end);

/// Appends s with each maximal ill-formed subsequence replaced by U+FFFD.
void append_lossy(std::string_view s, std::string& out);
[[nodiscard]] std::string lossy(std::string_view s);
/// How many bytes at the end of s (0-3) begin a character that is cut short, which a streaming
/// decoder keeps for the next bytes instead of replacing them.
[[nodiscard]] std::size_t incomplete_tail(std::string_view s);

/// Whether the well-formed text s has at least n characters (counting stops at n).
[[nodiscard]] bool has_at_least(std::string_view s, std::size_t n);

/// Unicode White_Space.
[[nodiscard]] bool is_white_space(char32_t c);
[[nodiscard]] std::string_view trim_end(std::string_view s);

}  // namespace ormavel::logs::utf8
