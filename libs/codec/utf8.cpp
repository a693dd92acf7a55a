#include "codec/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ormavel::codec {
namespace {

// UTF-8 forms of every White_Space code point.
constexpr std::string_view white_space[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
    "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
    "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
    "\xe3\x80\x80",
};

// A multi-byte form by its lead byte: length, payload bits of the lead, smallest code point it may
// carry (smaller ones are overlong). Length 0 for a byte that cannot lead.
struct LeadForm {
  std::ptrdiff_t length;
  std::uint32_t bits;
  std::uint32_t smallest;
};

constexpr LeadForm lead_form(unsigned char lead) {
  if ((lead & 0xe0) == 0xc0) return {2, lead & 0x1fu, 0x80};
  if ((lead & 0xf0) == 0xe0) return {3, lead & 0x0fu, 0x800};
  if ((lead & 0xf8) == 0xf0) return {4, lead & 0x07u, 0x10000};
  return {0, 0, 0};
}

// Messages are mostly ASCII: the length of the leading whole blocks without a high bit set.
std::size_t ascii_run(const unsigned char* p, std::size_t size) {
  std::size_t done = 0;
#if defined(__SSE2__)
  for (; size - done >= 64; done += 64) {
    const auto* block = reinterpret_cast<const __m128i*>(p + done);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                     _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#else
  for (; size - done >= 32; done += 32) {
    std::uint64_t words[4];
    std::memcpy(words, p + done, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) break;
  }
#endif
  return done;
}

// No white space form begins or ends with a byte from "!" to DEL; most texts are done after this test.
bool visible_ascii(char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x80; }

std::size_t leading_space(std::string_view text) {
  if (text.empty() || visible_ascii(text.front())) return 0;
  for (const auto space : white_space) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailing_space(std::string_view text) {
  if (text.empty() || visible_ascii(text.back())) return 0;
  for (const auto space : white_space) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (const std::size_t size = leading_space(text)) text.remove_prefix(size);
  while (const std::size_t size = trailing_space(text)) text.remove_suffix(size);
  return text;
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p != end) {
    p += ascii_run(p, static_cast<std::size_t>(end - p));
    if (p == end) break;
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    const LeadForm form = lead_form(lead);
    if (form.length == 0 || end - p < form.length) return false;
    std::uint32_t code_point = form.bits;
    for (std::ptrdiff_t i = 1; i < form.length; ++i) {
      if ((p[i] & 0xc0) != 0x80) return false;
      code_point = (code_point << 6) | (p[i] & 0x3f);
    }
    if (code_point < form.smallest || code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) {
      return false;
    }
    p += form.length;
  }
  return true;
}

}  // namespace ormavel::codec
