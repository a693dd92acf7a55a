/*
 * Converts between bytes and padded base64, three bytes to four characters at a time. On x86-64
 * with AVX2 a vector loop takes the bulk first and reports how much it consumed; the scalar code
 * carries on from there and handles the tail. The decoder needs an output of the exact size, and
 * its vector loop merely stops at a block with a bad character, leaving the scalar code to refuse
 * it.
 */
#include "codec/base64.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ormavel::codec {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t not_base64 = 0xff;

// Maps alphabet characters to 0-63 and the rest, "=" included, to 0xff. Only that marker has bit 7
// set, so one OR and a test of 0x80 check several lookups together.
constexpr std::array<std::uint8_t, 256> decode_table = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(not_base64);
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

void encode_groups(const std::uint8_t* in, std::size_t groups, char* out) {
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    // "foo" forms 0x666f6f, which splits into 25, 38, 61 and 47: "Zm9v".
    const std::uint32_t n = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    out[0] = alphabet[n >> 18];
    out[1] = alphabet[(n >> 12) & 0x3f];
    out[2] = alphabet[(n >> 6) & 0x3f];
    out[3] = alphabet[n & 0x3f];
  }
}

std::uint8_t sextet(char c) { return decode_table[static_cast<unsigned char>(c)]; }

[[nodiscard]] bool decode_quanta(const char* in, std::size_t quanta, std::uint8_t* out) {
  for (std::size_t q = 0; q < quanta; ++q, in += 4, out += 3) {
    const std::uint8_t a = sextet(in[0]), b = sextet(in[1]), c = sextet(in[2]), d = sextet(in[3]);
    if ((a | b | c | d) & 0x80) return false;
    const std::uint32_t n = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    out[0] = static_cast<std::uint8_t>(n >> 16);
    out[1] = static_cast<std::uint8_t>(n >> 8);
    out[2] = static_cast<std::uint8_t>(n);
  }
  return true;
}

#if defined(__x86_64__)
// Vector paths after W. Muła and D. Lemire, "Faster Base64 Encoding and Decoding Using AVX2
// Instructions": sealed terminal output is large enough that the scalar loops would dominate.

bool has_avx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

/// Encodes 24-byte blocks while 28 bytes remain readable; returns the bytes consumed.
__attribute__((target("avx2"))) std::size_t encode_blocks_avx2(const std::uint8_t* in, std::size_t size, char* out) {
  // Per 3-byte group a b c, each 32-bit lane gets b a c b; then the multiplies isolate the sextets.
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                          1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  // Offsets from a sextet to its character, chosen by the sextet's range (A-Z, a-z, 0-9, +, /).
  const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0,  //
                                           65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
  std::size_t done = 0;
  // A round consumes 24 bytes, but its second load reads bytes 12 to 27, so 28 must remain.
  for (; size - done >= 28; done += 24, out += 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 12));
    const __m256i groups = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
    // Multiplying serves as a shift that differs per 16-bit word. The high half shifts right by 10
    // and 6, placing the first and third sextets in even bytes; the low half below shifts left by
    // 4 and 8, placing the second and fourth in odd bytes.
    const __m256i ac =
        _mm256_mulhi_epu16(_mm256_and_si256(groups, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
    const __m256i bd =
        _mm256_mullo_epi16(_mm256_and_si256(groups, _mm256_set1_epi32(0x003f03f0)), _mm256_set1_epi32(0x01000010));
    const __m256i sextets = _mm256_or_si256(ac, bd);
    // Turns a sextet into its slot in offsets: 0-25 give 0, 26-51 give 1, 52-61 give 2-11, 62
    // gives 12 and 63 gives 13. So 62 takes -19 and becomes 43, "+".
    __m256i range = _mm256_subs_epu8(sextets, _mm256_set1_epi8(51));
    range = _mm256_sub_epi8(range, _mm256_cmpgt_epi8(sextets, _mm256_set1_epi8(25)));
    const __m256i text = _mm256_add_epi8(sextets, _mm256_shuffle_epi8(offsets, range));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), text);
  }
  return done;
}

/// Decodes 32-character blocks while 48 characters remain, so the padded last quantum stays for the
/// scalar path and each 32-byte store fits the output. Stops before a block with any character
/// outside the alphabet. Returns the characters consumed.
__attribute__((target("avx2"))) std::size_t decode_blocks_avx2(const char* in, std::size_t size, std::uint8_t* out) {
  // A character is valid when the class bits of its low and high nibble do not overlap.
  const __m256i low_classes = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,  //
                                               0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a,  //
                                               0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,  //
                                               0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a);
  const __m256i high_classes = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,  //
                                                0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,  //
                                                0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,  //
                                                0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  // Offsets from a character to its sextet by high nibble; "/" shares "+"'s nibble and takes slot 1.
  const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i slash = _mm256_set1_epi8(0x2f);
  const __m256i pack_lanes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                              2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i join_lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  std::size_t done = 0;
  for (; size - done >= 48; done += 32, out += 24) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
    // The mask 0x2f clears bit 7, which would make a shuffle return zero. It lets a stray bit 5
    // through, but the shuffles ignore that bit, so the slash vector can double as the nibble
    // mask.
    const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), slash);
    const __m256i low_nibbles = _mm256_and_si256(text, slash);
    // "/" is 0x2f: its classes 0x1a and 0x01 share no bit, so it passes. "." is 0x2e: 0x1b and
    // 0x01 overlap, which ends the loop.
    if (!_mm256_testz_si256(_mm256_shuffle_epi8(low_classes, low_nibbles),
                            _mm256_shuffle_epi8(high_classes, high_nibbles))) {
      break;
    }
    // The comparison adds -1 for "/", moving it from slot 2 to 1, where 16 turns 47 into 63; "+"
    // stays in slot 2, where 19 turns 43 into 62.
    const __m256i offset_index = _mm256_add_epi8(_mm256_cmpeq_epi8(text, slash), high_nibbles);
    const __m256i sextets = _mm256_add_epi8(text, _mm256_shuffle_epi8(offsets, offset_index));
    // Joins four sextets in two steps: first * 64 + second in each 16-bit word, then first word *
    // 4096 + second word, giving 24 bits per lane.
    const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
    const __m256i triples = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    // The shuffle puts each lane's three bytes in output order and packs 12 per 128-bit half; the
    // permute closes the gap between the halves.
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(triples, pack_lanes), join_lanes);
    // Writes 24 decoded bytes and 8 more that later output overwrites. With 48 characters left, at
    // least 34 output bytes remain.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
  }
  return done;
}
#endif

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string text((bytes.size() + 2) / 3 * 4, '\0');
  const std::uint8_t* in = bytes.data();
  std::size_t left = bytes.size();
  char* out = text.data();
#if defined(__x86_64__)
  if (has_avx2()) {
    const std::size_t done = encode_blocks_avx2(in, left, out);
    in += done;
    left -= done;
    out += done / 3 * 4;
  }
#endif
  encode_groups(in, left / 3, out);
  in += left / 3 * 3;
  out += left / 3 * 4;
  // A single byte 0x66 gives 25 and, from its low bits 10, 32: "Zg==".
  if (left % 3 == 1) {
    out[0] = alphabet[in[0] >> 2];
    out[1] = alphabet[(in[0] & 0x03) << 4];
    out[2] = out[3] = '=';
  } else if (left % 3 == 2) {
    out[0] = alphabet[in[0] >> 2];
    out[1] = alphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
    out[2] = alphabet[(in[1] & 0x0f) << 2];
    out[3] = '=';
  }
  return text;
}

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Looks at the ending only: "Z===" counts as one byte here and is refused when its second
  // character is decoded.
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  return text.size() / 4 * 3 - padding;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  const auto size = base64_decoded_size(text);
  if (!size) return std::nullopt;
  std::vector<std::uint8_t> bytes(*size);
  if (!base64_decode_into(text, bytes)) return std::nullopt;
  return bytes;
}

bool base64_decode_into(std::string_view text, std::span<std::uint8_t> out_bytes) {
  // A missing size equals no length, so this also refuses text whose length is not a multiple of
  // four.
  if (base64_decoded_size(text) != out_bytes.size()) return false;
  // Empty text has to leave here, because full_quanta below subtracts one from left / 4.
  if (text.empty()) return true;
  const std::size_t padding = text.size() / 4 * 3 - out_bytes.size();
  const char* in = text.data();
  std::size_t left = text.size();
  std::uint8_t* out = out_bytes.data();
#if defined(__x86_64__)
  if (has_avx2()) {
    const std::size_t done = decode_blocks_avx2(in, left, out);
    in += done;
    left -= done;
    out += done / 4 * 3;
  }
#endif
  // Holds back the last quantum, the only one that may be padded. The vector loop leaves at least
  // 16 characters, so there is one.
  const std::size_t full_quanta = left / 4 - 1;
  if (!decode_quanta(in, full_quanta, out)) return false;
  in += full_quanta * 4;
  out += full_quanta * 3;
  if (padding == 0) return decode_quanta(in, 1, out);
  // The padded quantum: its last data character may not carry bits beyond the final byte.
  const std::uint8_t a = sextet(in[0]), b = sextet(in[1]);
  if ((a | b) & 0x80) return false;
  out[0] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
  // In "Zh==" the h is 33, whose low four bits are 0001, so it is refused; g is 32 and passes.
  if (padding == 2) return (b & 0x0f) == 0;
  const std::uint8_t c = sextet(in[2]);
  // With one "=", two bits are spare: the 9 in "Zm9=" is 61, ending in 01, and is refused.
  if ((c & 0x80) || (c & 0x03)) return false;
  out[1] = static_cast<std::uint8_t>((b << 4) | (c >> 2));
  return true;
}

}  // namespace ormavel::codec
