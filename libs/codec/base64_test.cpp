#include "codec/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace ormavel::codec {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> random_bytes(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(rng());
  return bytes;
}

std::string openssl_base64(const std::vector<std::uint8_t>& bytes) {
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
  }
}

TEST(Base64, DecodesIntoACallerBufferOfTheAnnouncedSize) {
  const std::pair<std::string_view, std::optional<std::size_t>> sizes[] = {
      {"", 0}, {"Zg==", 1}, {"Zm8=", 2}, {"Zm9v", 3}, {"Zm9vYg==", 4}, {"Zm9", std::nullopt}, {"Zm9vY", std::nullopt}};
  for (const auto& [text, size] : sizes) EXPECT_EQ(base64_decoded_size(text), size) << text;

  std::array<std::uint8_t, 2> two{};
  ASSERT_TRUE(base64_decode_into("Zm8=", two));
  EXPECT_EQ(two, (std::array<std::uint8_t, 2>{'f', 'o'}));
  std::array<std::uint8_t, 3> three{};
  EXPECT_FALSE(base64_decode_into("Zm8=", three));
  EXPECT_FALSE(base64_decode_into("Zm9=", two));  // spare bits
}

// Lengths around every block edge of the vector paths, checked against OpenSSL's encoder.
TEST(Base64, MatchesOpenSslAndRoundTripsEveryLength) {
  std::mt19937 rng(7);
  for (std::size_t size = 0; size <= 300; ++size) {
    const auto bytes = random_bytes(size, rng);
    const std::string text = base64_encode(bytes);
    ASSERT_EQ(text, openssl_base64(bytes)) << size;
    ASSERT_EQ(base64_decode(text), bytes) << size;
  }
  const auto large = random_bytes(16 * 1024 + 7, rng);
  EXPECT_EQ(base64_encode(large), openssl_base64(large));
  EXPECT_EQ(base64_decode(openssl_base64(large)), large);
}

TEST(Base64, RefusesNonCanonicalText) {
  const std::string_view refused[] = {
      "Zg",            // padding missing
      "Zg=",           // padding short
      "Zg===",         // padding long
      "Zm9v====",      // a whole quantum of padding
      "Zh==",          // spare bits of the last symbol set
      "Zm9=",          // same, one "=" form
      "Zm8=Zm8=",      // padding inside the text
      "=Zm9",          // padding first
      "Z===",          // a lone symbol
      "Zm9v\n",        // trailing line end
      " Zm9v",         // leading space
      "Zm 9v",         // inner space
      "Zm9v\r\nYmFy",  // line break inside
      "Zm-_",          // URL-safe alphabet
      "Zm9\x80",       // byte outside ASCII
      std::string_view("Zm9\0", 4),
  };
  for (const auto text : refused) EXPECT_FALSE(base64_decode(text).has_value()) << '"' << text << '"';
}

// Every byte value at every position of a text long enough for the vector path: accepted exactly
// when it is a base64 symbol, and then decoded like the scalar reference.
TEST(Base64, EveryByteAtEveryPositionIsJudgedLikeTheAlphabet) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 rng(11);
  const std::string valid = base64_encode(random_bytes(96, rng));  // 128 symbols, no padding
  for (std::size_t position = 0; position < valid.size(); ++position) {
    for (int value = 0; value < 256; ++value) {
      std::string text = valid;
      text[position] = static_cast<char>(value);
      const bool is_symbol = alphabet.find(static_cast<char>(value)) != std::string_view::npos;
      const auto decoded = base64_decode(text);
      ASSERT_EQ(decoded.has_value(), is_symbol) << "position " << position << " byte " << value;
      if (decoded) {
        ASSERT_EQ(base64_encode(*decoded), text) << "position " << position << " byte " << value;
      }
    }
  }
}

}  // namespace
}  // namespace ormavel::codec
