#include "logs/output_strip.h"

namespace ormavel::logs {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kNone = std::string_view::npos;

bool in(char c, char lo, char hi) { return c >= lo && c <= hi; }
bool one_of(char c, std::string_view set) { return set.find(c) != kNone; }

/// The end of the first string terminator (ESC \, or BEL too when bel_ends) at or after a
/// position. A search that finds none is remembered, as every later one would find none too:
/// a batch full of unended strings is still stripped in one pass.
class TerminatorSearch {
 public:
  explicit TerminatorSearch(bool bel_ends) : bel_ends_(bel_ends) {}

  std::size_t end_from(std::string_view text, std::size_t from) {
    if (from >= none_from_) return kNone;
    for (std::size_t i = from; i < text.size(); ++i) {
      if (bel_ends_ && text[i] == '\x07') return i + 1;
      if (text[i] == kEsc && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
    }
    none_from_ = from;
    return kNone;
  }

 private:
  bool bel_ends_;
  std::size_t none_from_ = kNone;
};

/// Copies text into out without the spans that end_of(esc) finds: at each ESC not inside a
/// removed span, it returns the end of the span starting there, or kNone.
template <class EndOf>
void remove_at_escapes(std::string_view text, std::string& out, EndOf end_of) {
  out.clear();
  std::size_t kept = 0;
  for (std::size_t esc = text.find(kEsc); esc != kNone; esc = text.find(kEsc, esc + 1)) {
    const std::size_t end = end_of(esc);
    if (end == kNone) continue;
    out.append(text, kept, esc - kept);
    kept = end;
    esc = end - 1;
  }
  out.append(text, kept);
}

void remove_osc(std::string_view text, std::string& out) {
  TerminatorSearch terminator(true);
  remove_at_escapes(text, out, [&](std::size_t esc) {
    if (esc + 1 >= text.size() || text[esc + 1] != ']') return kNone;
    return terminator.end_from(text, esc + 2);
  });
}

void remove_csi(std::string_view text, std::string& out) {
  // The parameter, intermediate and final byte ranges do not overlap: no backtracking is needed.
  remove_at_escapes(text, out, [&](std::size_t esc) {
    if (esc + 1 >= text.size() || text[esc + 1] != '[') return kNone;
    std::size_t i = esc + 2;
    while (i < text.size() && in(text[i], '0', '?')) ++i;  // digits : ; < = > ?
    while (i < text.size() && in(text[i], ' ', '/')) ++i;
    return i < text.size() && in(text[i], '@', '~') ? i + 1 : kNone;
  });
}

void remove_charset_keypad_and_strings(std::string_view text, std::string& out) {
  TerminatorSearch terminator(false);
  remove_at_escapes(text, out, [&](std::size_t esc) {
    if (esc + 1 >= text.size()) return kNone;
    const char kind = text[esc + 1];
    if ((kind == '(' || kind == ')') && esc + 2 < text.size() && one_of(text[esc + 2], "AB012")) return esc + 3;
    if (kind == '=' || kind == '>') return esc + 2;
    if (one_of(kind, "PX^_")) return terminator.end_from(text, esc + 2);
    return kNone;
  });
}

bool is_dropped_control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7F;
}

void remove_controls(std::string_view text, std::string& out) {
  out.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_dropped_control(text[i])) continue;
    out.append(text, kept, i - kept);
    kept = i + 1;
  }
  out.append(text, kept);
}

}  // namespace

std::string_view OutputStripper::strip(std::string_view text) {
  if (text.find(kEsc) == kNone) {
    remove_controls(text, first_);
    return first_;
  }
  remove_osc(text, first_);
  remove_csi(first_, second_);
  remove_charset_keypad_and_strings(second_, first_);
  remove_controls(first_, second_);
  return second_;
}

}  // namespace ormavel::logs
