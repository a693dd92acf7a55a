#include "logs/byte_set.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ormavel::logs {

std::size_t ByteSet::find(std::string_view s, std::size_t from) const {
  std::size_t i = from;
  if (count_ == 0 && below_ == 0) return std::max(i, s.size());
#if defined(__SSE2__)
  const __m128i top_below = _mm_set1_epi8(static_cast<char>(below_ - 1));
  const auto hits = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    // Unsigned x < below is max(x, below - 1) == below - 1.
    __m128i found = below_ ? _mm_cmpeq_epi8(_mm_max_epu8(block, top_below), top_below) : _mm_setzero_si128();
    for (std::size_t k = 0; k < kMaxBytes; ++k)
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(repeated_[k].data()))));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  };
  if (s.size() >= 16 && i < s.size()) {
    for (; i + 16 <= s.size(); i += 16)
      if (const unsigned mask = hits(i)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    // The last bytes in one more block that ends with the text, without the ones before i.
    const std::size_t start = s.size() - 16;
    const unsigned mask = hits(start) >> (i - start);
    return mask ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : s.size();
  }
#endif
  while (i < s.size() && !has(s[i])) ++i;
  return i;
}

}  // namespace ormavel::logs
