/*
 * Checks the encoder against short known texts, which cover each possible count of left-over bits,
 * and against one 16-byte input that pins down bit order and zero fill.
 */
#include "codec/base32.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ormavel::codec {
namespace {

TEST(Base32, Rfc4648VectorsWithoutPadding) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "MY"},
      {"fo", "MZXQ"},
      {"foo", "MZXW6"},
      {"foob", "MZXW6YQ"},
      {"fooba", "MZXW6YTB"},
      {"foobar", "MZXW6YTBOI"},
  };
  for (const auto& [plain, encoded] : vectors) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(base32_encode_unpadded(bytes), encoded) << plain;
  }
}

TEST(Base32, SixteenBytesGiveTwentySixSymbolsMostSignificantBitFirst) {
  // 128 bits give 25 full symbols and three left-over bits, 001, which become 00100, the final E.
  std::vector<std::uint8_t> bytes(16, 0x00);
  bytes.front() = 0xf8;  // 11111 000...
  bytes.back() = 0x01;   // ...0000 0001, then 2 bits of zero fill
  EXPECT_EQ(base32_encode_unpadded(bytes), "7AAAAAAAAAAAAAAAAAAAAAAAAE");
}

}  // namespace
}  // namespace ormavel::codec
