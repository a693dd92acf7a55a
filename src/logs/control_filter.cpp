#include "logs/control_filter.h"

#include "logs/byte_set.h"
#include "logs/utf8.h"

namespace ormavel::logs {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kBel = 0x07;
constexpr std::size_t npos = std::string_view::npos;

/// Bytes that need a decision (the C0 controls, DEL, "[" and 0xC2, the lead byte of the C1
/// controls U+0080..U+009F); every other byte is copied as it is.
constexpr ByteSet kSpecial("\x7F[\xC2", 0x20);

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool in_range(char c, unsigned char lo, unsigned char hi) {
  const auto b = static_cast<unsigned char>(c);
  return b >= lo && b <= hi;
}

/// The first position of one byte at or after a position. Queries only move forward, so
/// the line is scanned once however many times it is asked.
class NextByte {
 public:
  NextByte(std::string_view s, char byte) : s_(s), byte_(byte) {}
  std::size_t from(std::size_t pos) {
    if (!asked_ || (found_ != npos && found_ < pos)) {
      found_ = s_.find(byte_, pos);
      asked_ = true;
    }
    return found_;
  }

 private:
  std::string_view s_;
  char byte_;
  bool asked_ = false;
  std::size_t found_ = npos;
};

/// End of the escape sequence whose ESC is at i.
std::size_t skip_escape(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  if (i + 1 >= n) return n;
  const char kind = s[i + 1];
  if (kind == '[') {
    // CSI ends at its final byte, "@" to "~": ending it at a letter only would let
    // ESC[200~ (bracketed paste) swallow the first letter of the pasted text.
    for (std::size_t j = i + 2; j < n; ++j)
      if (in_range(s[j], 0x40, 0x7E)) return j + 1;
    return n;
  }
  if (kind == ']') {
    for (std::size_t j = i + 2; j < n; ++j) {
      if (s[j] == kBel) return j + 1;
      if (s[j] == kEsc) return j + 1 < n && s[j + 1] == '\\' ? j + 2 : j + 1;  // ESC \ is the string end
    }
    return n;
  }
  // Other escapes: intermediates such as "(" in ESC ( B, then one final character.
  std::size_t j = i + 1;
  while (j < n && in_range(s[j], 0x21, 0x2F)) ++j;
  return j < n ? j + utf8::decode_at(s, j).size : n;
}

/// End of a CSI that lost its ESC ("[1;32m"), or npos when the "[" at i is text. Bracketed
/// text closed by "]" before the next "[", such as "[12ms]", stays text.
std::size_t remnant_end(std::string_view s, std::size_t i, NextByte& next_open, NextByte& next_close) {
  std::size_t j = i + 1;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '>' || s[j] == '?')) ++j;
  if (j == i + 1 || j >= s.size() || !is_letter(s[j])) return npos;
  const std::size_t after = j + 1;
  const std::size_t close = next_close.from(after);
  const bool closed = close != npos && close < next_open.from(after);
  return closed ? npos : after;
}

}  // namespace

void strip_controls(std::string_view s, std::string& out) {
  out.clear();
  NextByte next_open(s, '['), next_close(s, ']');
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = kSpecial.find(s, i);
    out.append(s.substr(i, run - i));
    if (run == n) break;
    i = run;
    const char c = s[i];
    if (c == kEsc) {
      i = skip_escape(s, i);
    } else if (c == '[') {
      const std::size_t end = remnant_end(s, i, next_open, next_close);
      if (end == npos) out += '[';
      i = end == npos ? i + 1 : end;
    } else if (c == '\t') {
      out += c;
      ++i;
    } else if (c == '\xC2') {
      const bool c1 = i + 1 < n && in_range(s[i + 1], 0x80, 0x9F);
      if (!c1) out.append(s.substr(i, 2));
      i += 2;
    } else {
      ++i;  // CR, the other C0 controls and DEL
    }
  }
}

}  // namespace ormavel::logs
