/*
 * Checks UTF-8 and tidies recognised text. Cleaning splits the text into code points that keep
 * their original bytes, trims both ends, drops trailing commas, gives up on text that is only
 * punctuation, and finally leaves out spaces that touch CJK characters. Output is assembled from
 * the kept bytes, so nothing is re-encoded.
 */
#include "voice/text_clean.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ormavel::voice::audio {
namespace {

/// One code point and the bytes it came from.
struct Piece {
  char32_t cp;
  // A view into the decoded text, which must outlive the piece.
  std::string_view bytes;
};

std::vector<Piece> decode(std::string_view s) {
  std::vector<Piece> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is taken as a single byte and becomes U+FFFD, so
    // the loop below cannot read past the end.
    if (i + len > s.size()) len = 1;
    // The mask strips the length bits of the lead byte. For E3 80 81 it is 0x0F, leaving 3; the
    // two following bytes then give 0xC0 and 0x3001, the comma 、.
    char32_t cp = len == 1 ? (b < 0x80 ? b : 0xFFFD) : b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back({cp, s.substr(i, len)});
    i += len;
  }
  return out;
}

bool is_white_space(char32_t c) {
  // Unicode White_Space.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_trailing_comma(char32_t c) { return c == U',' || c == U'，' || c == U'、'; }

bool is_punctuation_only(char32_t c) {
  return is_white_space(c) || std::u32string_view(U"、。.,!?！？…・").find(c) != std::u32string_view::npos;
}

// The marks 、 and 。 (U+3001, U+3002) lie outside these ranges, while full-width forms such as ！
// lie inside.
bool is_cjk(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::string clean_text(std::string_view text) {
  std::vector<Piece> p = decode(text);
  auto trim_end = [&] {
    while (!p.empty() && is_white_space(p.back().cp)) p.pop_back();
  };
  trim_end();
  const auto first = std::find_if(p.begin(), p.end(), [](const Piece& x) { return !is_white_space(x.cp); });
  p.erase(p.begin(), first);
  while (!p.empty() && is_trailing_comma(p.back().cp)) p.pop_back();
  // Dropping commas can bare a space: "はい 、" becomes "はい " and needs a second trim.
  trim_end();
  // Also true for an empty list, so blank input returns here.
  if (std::all_of(p.begin(), p.end(), [](const Piece& x) { return is_punctuation_only(x.cp); })) return {};

  std::string out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Neighbours are those of the text before any removal.
    const bool between = p[i].cp == U' ' && i > 0 && i + 1 < p.size() && (is_cjk(p[i - 1].cp) || is_cjk(p[i + 1].cp));
    // "git を 実行" becomes "gitを実行", while "git commit" keeps its space. Of three spaces between two
    // kana the middle one stays, since both its neighbours are spaces.
    if (!between) out += p[i].bytes;
  }
  return out;
}

}  // namespace ormavel::voice::audio
